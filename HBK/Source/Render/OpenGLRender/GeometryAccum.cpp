/*
 * Collects the geometry of many elements into batches by material and decoration. AddImport
 * registers a design's meshes, checks their patch tables and separates bottom faces that an
 * underside may make needless. Add then selects the patches one element shows and appends them,
 * with their counts, to the target. Write copies the patches one by one into shared arrays, for
 * which CountRoundEdgeData gives the round-edge sizes. Patches point into the imports and at their
 * element, so both must outlive the target.
 */
#include "Render/OpenGLRender/GeometryAccum.h"

#include "Base/Geometry/BoundingBox.h"

#include <algorithm>
#include <cstring>

namespace VARO {

bool GeometryAccum::AddImport(unsigned long designKey, u32 meshCount, std::vector<ImportGeometry> meshes,
                              u32 fieldCount, String& error)
{
    // A design with mesh count 0 still brings one geometry; otherwise the numbers must match.
    if (meshes.size() != std::max<u32>(meshCount, 1))
    {
        error = String("a design needs one geometry per mesh");
        return false;
    }
    // The import is built apart and stored only at the end, so a failure leaves whatever was
    // registered under the key untouched.
    ImportPrimitive import;
    import.meshCount = meshCount;
    for (ImportGeometry& source : meshes)
    {
        // Each mesh gets its own allocation, because patches keep its address and it must not move
        // along with the list.
        auto mesh = std::make_unique<ImportGeometry>(source);
        if (source.patchBlock && source.patchCount != 0)
        {
            // A word-aligned copy, so the replacement meshes' floats can be used in place.
            mesh->ownedPatchBlock.assign((source.patchBlockSize + 3) / 4, 0);
            // A block of 10 bytes gets (10 + 3) / 4 = 3 words; the two bytes left over stay 0.
            if (source.patchBlockSize != 0)
                std::memcpy(mesh->ownedPatchBlock.data(), source.patchBlock, source.patchBlockSize);
            // The table must be read from the copy, since the replacement meshes it describes are
            // used where they lie.
            mesh->patchBlock = reinterpret_cast<const u8*>(mesh->ownedPatchBlock.data());

            // These are the bounds the table is read against. They come from the source mesh,
            // apart from the field count, which belongs to the whole design.
            PatchTable::MeshLimits limits;
            limits.vertexCount = source.vertexCount;
            limits.indexCount = source.indexCount;
            limits.hasNormals = source.normals != nullptr;
            limits.hasTextureCoordinates = source.textureCoordinates != nullptr;
            limits.hasRoundEdgeIndices = source.HasRoundEdgeIndices();
            limits.roundEdgeVectorCount = source.roundEdgeVectorCount;
            limits.roundEdgeDataCount = source.roundEdgeDataCount;
            limits.fieldCount = fieldCount;
            if (!mesh->patchTable.Read(mesh->patchBlock, source.patchBlockSize, source.patchCount, limits,
                                       source.indices, error))
                return false;
            mesh->hasPatchTable = true;
            // This needs the finished table, because it searches the records for the underside.
            SplitBottomFaces(*mesh);
        }
        else
        {
            // The mesh began as a copy of the source, so the pointer to the source's block has to
            // be cleared.
            mesh->patchBlock = nullptr;
            mesh->patchBlockSize = 0;
            mesh->patchCount = 0;
        }
        import.meshes.push_back(std::move(mesh));
    }
    // Registering a key again replaces the earlier import, whose meshes older patches may still
    // point to.
    imports[designKey] = std::move(import);
    return true;
}

// The result is 0 for hidden, 1 for the replacement and 2 for the whole patch. Within a group the
// most visible test wins, and across groups the least visible group does. Groups answering {0, 1}
// and {2} give 1 and 2, so the result is 1. A record without groups gives 2, and a group without
// tests gives 0.
int GeometryAccum::EvaluateVisibility(const PatchTable::Record& record, const Element& element, bool simple)
{
    int visibility = 2;
    for (const PatchTable::Group& group : record.groups)
    {
        int value = 0;
        for (const PatchTable::Test& test : group.tests)
        {
            // The table was checked against the design's field count; an element
            // with fewer fields treats the test as visible.
            const int answer = test.fieldIndex < element.GetFieldCount()
                                   ? element.GetPatchVisibility(test.fieldIndex, simple, test.pointCount, test.points)
                                   : 2;
            value = std::max(value, answer);
            // No higher answer matters, so the remaining tests of the group can be skipped.
            if (value >= 2)
                break;
        }
        if (value < visibility)
            visibility = value;
        // One hidden group settles the matter for the record.
        if (visibility <= 0)
            return 0;
    }
    return visibility;
}

// Points straight into the mesh at the record's first vertex and first index. The indices still
// number the vertices of the whole mesh, so firstVertex goes along for Write to subtract.
GeometryAccum::Patch GeometryAccum::WholePatch(ImportGeometry& mesh, const PatchTable::Record& record,
                                               u32 meshNumber)
{
    Patch patch;
    patch.positions = mesh.positions + record.firstVertex;
    patch.normals = mesh.normals ? mesh.normals + record.firstVertex : nullptr;
    patch.textureCoordinates = mesh.textureCoordinates ? mesh.textureCoordinates + record.firstVertex : nullptr;
    patch.indices = mesh.indices + record.firstIndex;
    if (mesh.HasRoundEdgeIndices())
    {
        // There is one round-edge index per corner, so these arrays start at the first index, not
        // at the first vertex.
        patch.dataIndices = mesh.dataIndices + record.firstIndex;
        patch.vectorIndices = mesh.vectorIndices + record.firstIndex;
    }
    patch.vertexCount = record.vertexCount;
    patch.indexCount = record.indexCount;
    patch.firstVertex = record.firstVertex;
    patch.mask = record.mask;
    patch.meshNumber = meshNumber;
    patch.geometry = &mesh;
    return patch;
}

// The replacement brings its own vertices, and its indices count from 0, so there is nothing to
// subtract. The geometry is still the full mesh, because the round-edge blocks are taken from
// there.
GeometryAccum::Patch GeometryAccum::ReplacementPatch(ImportGeometry& mesh, const PatchTable::Record& record,
                                                     u32 meshNumber)
{
    const PatchTable::Replacement& replacement = record.replacement;
    Patch patch;
    patch.positions = reinterpret_cast<const Vector3*>(replacement.positions);
    patch.normals = reinterpret_cast<const Vector3*>(replacement.normals);
    patch.textureCoordinates = reinterpret_cast<const Vector2*>(replacement.textureCoordinates);
    patch.indices = replacement.indices;
    patch.dataIndices = replacement.dataIndices;
    patch.vectorIndices = replacement.vectorIndices;
    patch.vertexCount = replacement.vertexCount;
    patch.indexCount = replacement.indexCount;
    patch.firstVertex = 0;
    patch.mask = record.mask;
    patch.meshNumber = meshNumber;
    patch.geometry = &mesh;
    return patch;
}

// Borrows the arrays of a piece kept in the mesh's split bodies, so those must not change while
// the patch is in use. An empty optional array becomes null, which Write reads as absent.
GeometryAccum::Patch GeometryAccum::PiecePatch(ImportGeometry& mesh, const ImportGeometry::BodyPiece& piece, u32 mask,
                                               u32 meshNumber)
{
    Patch patch;
    patch.positions = piece.positions.data();
    patch.normals = piece.normals.empty() ? nullptr : piece.normals.data();
    patch.textureCoordinates = piece.textureCoordinates.empty() ? nullptr : piece.textureCoordinates.data();
    patch.indices = piece.indices.data();
    patch.dataIndices = piece.dataIndices.empty() ? nullptr : piece.dataIndices.data();
    patch.vectorIndices = piece.vectorIndices.empty() ? nullptr : piece.vectorIndices.data();
    patch.vertexCount = static_cast<u32>(piece.positions.size());
    patch.indexCount = static_cast<u32>(piece.indices.size());
    patch.firstVertex = 0;
    patch.mask = mask;
    patch.meshNumber = meshNumber;
    patch.geometry = &mesh;
    return patch;
}

// Looks for the single underside whose visibility depends on tests, then tries to split each
// record against it. Without exactly one such underside the mesh keeps no split bodies and its
// records are drawn as they are.
void GeometryAccum::SplitBottomFaces(ImportGeometry& mesh)
{
    // The faces go with one underside only: with several, which one covers them is unknown.
    const std::vector<PatchTable::Record>& records = mesh.patchTable.GetRecords();
    u32 undersides = 0;
    for (u32 r = 0; r < records.size(); ++r)
    {
        // An underside without groups has no tests to evaluate, so it can't decide about other
        // faces.
        if ((records[r].mask & kUndersidePatches) != 0 && !records[r].groups.empty())
        {
            ++undersides;
            // This holds the last match, which is meaningful only when the count ends at 1; it is
            // read later only for meshes that have split bodies.
            mesh.undersideRecord = r;
        }
    }
    if (undersides != 1 || mesh.vertexCount == 0 || !mesh.positions)
        return;
    const PatchTable::Record& underside = records[mesh.undersideRecord];
    if (underside.vertexCount == 0)
        return;
    const BoundingBox outline = BoundsOf(mesh.positions, mesh.vertexCount);
    const BoundingBox undersideSpan = BoundsOf(mesh.positions + underside.firstVertex, underside.vertexCount);
    // Going through the records in order leaves the split bodies sorted by record number, which
    // the search in Add relies on.
    for (u32 r = 0; r < records.size(); ++r)
    {
        ImportGeometry::SplitBody split;
        if (SplitBodyRecord(mesh, r, outline, undersideSpan, split))
            mesh.splitBodies.push_back(std::move(split));
    }
}

BoundingBox GeometryAccum::BoundsOf(const Vector3* positions, u32 count)
{
    // The first position is read without a check, so the count must be at least 1; the caller
    // returns early for an empty mesh or underside.
    BoundingBox bounds(positions[0], Vector3());
    for (u32 v = 1; v < count; ++v)
    {
        const Vector3& p = positions[v];
        bounds.min = Vector3(std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z));
        bounds.max = Vector3(std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z));
    }
    return bounds;
}

bool GeometryAccum::SplitBodyRecord(const ImportGeometry& mesh, u32 recordNumber, const BoundingBox& outline,
                                    const BoundingBox& undersideSpan, ImportGeometry::SplitBody& split)
{
    const PatchTable::Record& record = mesh.patchTable.GetRecords()[recordNumber];
    // Add draws split records without evaluating tests or choosing a replacement, so only pure
    // body records that have neither qualify. The index count must also divide into whole
    // triangles.
    if (record.mask != kBodyPatches || !record.groups.empty() || record.hasReplacement || record.indexCount % 3 != 0)
        return false;
    for (u32 i = 0; i < record.indexCount; ++i)
    {
        const u32 index = mesh.indices[record.firstIndex + i];
        // An index outside the record's own vertices would reach past the two lookup tables below.
        // Since the first comparison rules out smaller indices, the subtraction can't wrap around.
        if (index < record.firstVertex || index - record.firstVertex >= record.vertexCount)
            return false;
    }
    constexpr float kPlaneSlack = 1e-4f;
    const auto onOutlineSide = [&](const Vector3& point) {
        return point.x < outline.min.x + kPlaneSlack || point.x > outline.max.x - kPlaneSlack ||
               point.z < outline.min.z + kPlaneSlack || point.z > outline.max.z - kPlaneSlack;
    };
    // This compares with the underside's bounding rectangle in x and z, not with its exact
    // outline.
    const auto underUnderside = [&](const Vector3& point) {
        return point.x > undersideSpan.min.x - kPlaneSlack && point.x < undersideSpan.max.x + kPlaneSlack &&
               point.z > undersideSpan.min.z - kPlaneSlack && point.z < undersideSpan.max.z + kPlaneSlack;
    };
    // Faces reaching the outline's sides stay: they close the hairline seams between the
    // sides of stacked parts. So do faces beside the underside, which it does not vouch for.
    const auto onBottom = [&](u32 firstIndex) {
        Vector3 corners[3];
        for (u32 k = 0; k < 3; ++k)
        {
            corners[k] = mesh.positions[mesh.indices[firstIndex + k]];
            // A single corner off the bottom, at a side or beyond the underside keeps the whole
            // triangle in the rest.
            if (corners[k].y > outline.min.y + kPlaneSlack || onOutlineSide(corners[k]) ||
                !underUnderside(corners[k]))
                return false;
        }
        const Vector3 u = corners[1] - corners[0];
        const Vector3 w = corners[2] - corners[0];
        // The cross product tells from the winding which way the face looks. Edges (1, 0, 0) and
        // (0, 0, 1) give y = 0 * 0 - 1 * 1 = -1, which is downward. A triangle without area gives
        // 0 and stays in the rest.
        const Vector3 normal(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        return normal.y < 0.0f;
    };
    constexpr u32 kNone = ~0u;
    // Each table maps a vertex of the record to its number in one piece, with kNone for not copied
    // yet. A vertex used by both pieces is copied into each.
    std::vector<u32> restVertexOf(record.vertexCount, kNone);
    std::vector<u32> bottomVertexOf(record.vertexCount, kNone);
    for (u32 t = 0; t < record.indexCount; t += 3)
    {
        const u32 firstIndex = record.firstIndex + t;
        if (onBottom(firstIndex))
            CopyTriangle(mesh, record, firstIndex, split.bottom, bottomVertexOf);
        else
            CopyTriangle(mesh, record, firstIndex, split.rest, restVertexOf);
    }
    split.record = recordNumber;
    // With no bottom faces the caller drops the split, and the record is drawn whole.
    return !split.bottom.indices.empty();
}

// Appends one triangle to a piece and renumbers its vertices from 0 in the order they are first
// met. Each index must lie within the record's vertices, which SplitBodyRecord has checked.
void GeometryAccum::CopyTriangle(const ImportGeometry& mesh, const PatchTable::Record& record, u32 firstIndex,
                                 ImportGeometry::BodyPiece& piece, std::vector<u32>& pieceVertexOf)
{
    for (u32 k = 0; k < 3; ++k)
    {
        const u32 index = mesh.indices[firstIndex + k];
        u32& vertex = pieceVertexOf[index - record.firstVertex];
        if (vertex == ~0u)
        {
            // The number has to be taken before the position is appended.
            vertex = static_cast<u32>(piece.positions.size());
            piece.positions.push_back(mesh.positions[index]);
            // Normals and texture coordinates are appended together with the position, so the
            // arrays that are present keep the same length.
            if (mesh.normals)
                piece.normals.push_back(mesh.normals[index]);
            if (mesh.textureCoordinates)
                piece.textureCoordinates.push_back(mesh.textureCoordinates[index]);
        }
        piece.indices.push_back(vertex);
        // Round-edge indices belong to corners, so they are added even when the vertex is reused.
        if (mesh.HasRoundEdgeIndices())
        {
            piece.dataIndices.push_back(mesh.dataIndices[firstIndex + k]);
            piece.vectorIndices.push_back(mesh.vectorIndices[firstIndex + k]);
        }
    }
}

bool GeometryAccum::BottomFacesShow(const ImportGeometry& mesh, const Element& element, u32 flags)
{
    // When undersides are not selected, or tests are skipped, the underside's answer has no say
    // and the faces are drawn.
    if ((flags & kUndersidePatches) == 0 || (flags & kSkipTests) != 0)
        return true;
    const PatchTable::Record& underside = mesh.patchTable.GetRecords()[mesh.undersideRecord];
    // The bottom faces share the underside's fate: an answer of 1 or 2 shows them, and 0 leaves
    // out both.
    return EvaluateVisibility(underside, element, (flags & kSimpleTests) != 0) != 0;
}

// Appends what one element shows under the given flags. Excluded elements and designs that were
// not registered add nothing, without an error.
void GeometryAccum::Add(const Element& element, u32 flags, const Matrix3D& transformation, Target& target)
{
    if (element.IsExcluded())
        return;
    const auto found = imports.find(element.GetDesignKey());
    if (found == imports.end())
        return;
    ImportPrimitive& import = found->second;

    for (u32 i = 0; i < import.meshes.size(); ++i)
    {
        ImportGeometry& mesh = *import.meshes[i];
        AccumulatedPatch& material = target.materials[element.GetMaterial(i)];
        AccumulatedPatch* decoration = nullptr;
        // The first mesh never takes a decoration, nor does a design registered with mesh count 0;
        // a decoration ID of 0 means none.
        if (i > 0 && import.meshCount > 0)
        {
            if (const u32 decorationId = element.GetDecoration(i))
                decoration = &target.decorations[decorationId];
        }

        std::vector<Patch> selected;
        if (!mesh.hasPatchTable)
        {
            if (flags & kWholeMeshWithoutPatches)
            {
                // A mesh without a table is treated as one record that spans all its vertices and
                // indices.
                PatchTable::Record whole;
                whole.vertexCount = mesh.vertexCount;
                whole.indexCount = mesh.indexCount;
                whole.mask = 2;
                selected.push_back(WholePatch(mesh, whole, 0));
            }
        }
        else
        {
            const std::vector<PatchTable::Record>& records = mesh.patchTable.GetRecords();
            // Records and split bodies are both in rising order, so one iterator moving forward
            // finds each match in a single pass.
            auto split = mesh.splitBodies.begin();
            for (u32 r = 0; r < records.size(); ++r)
            {
                const PatchTable::Record& record = records[r];
                if ((record.mask & flags) == 0)
                    continue;
                // Records skipped by the flags may have had split bodies, so the iterator can lag
                // by more than one.
                while (split != mesh.splitBodies.end() && split->record < r)
                    ++split;
                if (split != mesh.splitBodies.end() && split->record == r)
                {
                    // The rest may be empty when all triangles face down; the vertex check further
                    // on then drops it.
                    selected.push_back(PiecePatch(mesh, split->rest, record.mask, i));
                    if (BottomFacesShow(mesh, element, flags))
                        selected.push_back(PiecePatch(mesh, split->bottom, record.mask, i));
                    continue;
                }
                // Skipped tests and records without groups keep this value and select the whole
                // patch.
                int visibility = 2;
                if (!(flags & kSkipTests) && !record.groups.empty())
                    visibility = EvaluateVisibility(record, element, (flags & kSimpleTests) != 0);
                if (visibility == 0)
                    continue;
                // An answer of 1 without a replacement falls back to the whole patch.
                if (visibility == 1 && record.hasReplacement)
                    selected.push_back(ReplacementPatch(mesh, record, i));
                else
                    selected.push_back(WholePatch(mesh, record, i));
            }
        }

        for (Patch& patch : selected)
        {
            if (patch.vertexCount == 0)
                continue;
            patch.element = &element;
            patch.transformation = transformation;
            // The same patch goes into both entries, so a decorated mesh is counted and stored
            // twice, once by material and once by decoration.
            for (AccumulatedPatch* entry : {&material, decoration})
            {
                if (!entry)
                    continue;
                entry->vertexCount += patch.vertexCount;
                entry->indexCount += patch.indexCount;
                entry->patches.push_back(patch);
            }
        }
    }
}

// Adds up the round-edge sizes of a batch, counting each mesh once however many patches use it:
// twenty patches of one mesh need its blocks a single time. The data size is the aligned one, by
// which Write moves ahead.
void GeometryAccum::CountRoundEdgeData(AccumulatedPatch& batch, u32& vectorCount, u32& dataCount)
{
    // A fresh ID makes marks from earlier passes invalid without resetting them.
    const u32 id = NextId();
    vectorCount = 0;
    dataCount = 0;
    for (Patch& patch : batch.patches)
    {
        if (patch.geometry->writtenId == id)
            continue;
        patch.geometry->writtenId = id;
        vectorCount += patch.geometry->roundEdgeVectorCount;
        dataCount += patch.geometry->alignedRoundEdgeDataCount;
    }
}

// Appends one patch at the cursor, which carries the position in every array from patch to patch.
// The ID must be the same for a whole batch and differ from the one used for counting, or the
// round-edge blocks would be taken as written already. The marks and bases sit in the mesh, so one
// batch has to be finished before the next begins.
void GeometryAccum::Write(const Patch& patch, WriteCursor& cursor, u32 id)
{
    // With a first vertex of 100 and 40 vertices already written, index 103 becomes 103 - 100 + 40
    // = 43. The vertex total may grow only after this loop.
    for (u32 i = 0; i < patch.indexCount; ++i)
        *cursor.index++ = patch.indices[i] - patch.firstVertex + cursor.verticesWritten;
    cursor.verticesWritten += patch.vertexCount;

    for (u32 v = 0; v < patch.vertexCount; ++v)
        *cursor.position++ = patch.positions[v] * patch.transformation;
    if (cursor.normal)
    {
        // Normals are only rotated, not moved. Missing ones are filled with a default vector so
        // that the array stays in step with the positions.
        for (u32 v = 0; v < patch.vertexCount; ++v)
            *cursor.normal++ = patch.normals ? patch.normals[v].GetRotated(patch.transformation) : Vector3();
    }
    if (cursor.textureCoordinate)
    {
        for (u32 v = 0; v < patch.vertexCount; ++v)
            *cursor.textureCoordinate++ = patch.textureCoordinates ? patch.textureCoordinates[v] : Vector2();
    }

    if (!cursor.roundEdgeData || !cursor.roundEdgeVector)
        return;
    ImportGeometry& mesh = *patch.geometry;
    // The first patch of a mesh copies its blocks and notes where they begin; later patches of
    // that mesh only use the noted bases.
    if (mesh.writtenId != id)
    {
        mesh.writtenId = id;
        std::copy_n(mesh.roundEdgeVectors, mesh.roundEdgeVectorCount, cursor.roundEdgeVector);
        cursor.roundEdgeVector += mesh.roundEdgeVectorCount;
        // The base is the total before this mesh is added.
        mesh.vectorBase = cursor.vectorsWritten;
        cursor.vectorsWritten += mesh.roundEdgeVectorCount;
        std::copy_n(mesh.roundEdgeData, mesh.roundEdgeDataCount, cursor.roundEdgeData);
        // The cursor moves by the aligned size although only the plain count was copied; the words
        // between are not written here.
        cursor.roundEdgeData += mesh.alignedRoundEdgeDataCount;
        mesh.dataBase = cursor.dataWordsWritten;
        cursor.dataWordsWritten += mesh.alignedRoundEdgeDataCount;
    }
    if (patch.dataIndices && cursor.dataIndex)
    {
        // Indices count from the start of the mesh's own block, so the base is added: index 7 in a
        // block that starts at word 64 becomes 71.
        for (u32 i = 0; i < patch.indexCount; ++i)
            *cursor.dataIndex++ = patch.dataIndices[i] + mesh.dataBase;
    }
    if (patch.vectorIndices && cursor.vectorIndex)
    {
        for (u32 i = 0; i < patch.indexCount; ++i)
            *cursor.vectorIndex++ = patch.vectorIndices[i] + mesh.vectorBase;
    }
}

} // namespace VARO
