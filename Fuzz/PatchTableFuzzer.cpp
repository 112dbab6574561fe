// A brick mesh's patch table, taken into the geometry accumulator as a
// design's table is, then selected and written out in full for a placed brick
// whose fields answer "partly covered", and for one whose stud grid answers the
// table's point lists itself. The first word of the input is the patch count, the
// rest the table.

#include "Base/LittleEndian.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarFieldType.h"
#include "Render/OpenGLRender/GeometryAccum.h"
#include "Support/FuzzTarget.h"

#include <vector>

using namespace VARO;

namespace {

// Wraps a fixed, zero-filled mesh around the input's patch table, so that the patch count and the
// table bytes are all that vary between runs. If AddImport accepts the mesh, Add selects patches
// of two elements into one batch per material, CountRoundEdgeData completes the batch's sizes, and
// Write copies the patches into buffers of exactly those sizes. The order matters: the counts come
// from Add, the buffers from the counts, and the cursor from the buffers. The checks at the end
// compare what was written with what was counted.
constexpr u32 kVertexCount = 16;
constexpr u32 kIndexCount = 24;
// Given to AddImport and returned by GetFieldCount, so the imported table and the elements agree
// on the number of fields.
constexpr u32 kFieldCount = 3;

class PartlyCoveredElement : public GeometryAccum::Element
{
public:
    bool IsExcluded() const override { return false; }
    // The same 1 that AddImport receives for the mesh; change them together.
    unsigned long GetDesignKey() const override { return 1; }
    u32 GetMaterial(u32) const override { return 5; }
    u32 GetDecoration(u32) const override { return 0; }
    u32 GetFieldCount() const override { return kFieldCount; }
    // Field 0 answers 1, fields 1 and 2 answer 2. The point list is ignored, so this element tests
    // selection without any reading of the table's points.
    int GetPatchVisibility(u32 field, bool, u32, const void*) const override { return field == 0 ? 1 : 2; }
};

// A placed 2x2 brick whose first field is a stud grid with one stud covered by a tube
// grid, answering the table's point lists as the scene's elements do.
class GridElement : public PartlyCoveredElement
{
public:
    GridElement()
    {
        studs = ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::KnobArray, 4, 4);
        tubes = ConnectionFieldPlanar::Create(Matrix3D(), PlanarFieldType::TubeArray, 2, 2);
        ConnectionField::ConnectionIndices match;
        // The null tests come first because either grid may fail to be created. TestConnection
        // fills the match that Connect needs, so Connect runs only on a nonzero result; otherwise
        // the studs stay uncovered and still answer.
        if (studs && tubes && studs->TestConnection(Matrix3D(), tubes.Get(), Matrix3D(), match) != 0)
        {
            ConnectionField::Attributes attributes;
            studs->Connect(tubes.Get(), match, attributes);
        }
    }

    int GetPatchVisibility(u32 field, bool simple, u32 pointCount, const void* points) const override
    {
        // Fields 1 and 2 have no grid here, and field 0 has none if its creation failed; both
        // cases give the same fixed answer as the base class gives for the later fields.
        if (field != 0 || !studs)
            return 2;
        const int visibility = studs->GetPatchVisibility(simple, pointCount, points);
        Fuzz::Check(visibility >= 0 && visibility <= 2, "a visibility is 0, 1 or 2");
        return visibility;
    }

private:
    RefPointer<ConnectionFieldPlanar> studs;
    RefPointer<ConnectionFieldPlanar> tubes;
};

} // namespace

KIVMAKER_FUZZ_TARGET(PatchTableFuzzer)
{
    // The count needs four bytes, and the test keeps size - 4 from wrapping below. An input of
    // exactly four bytes goes on with an empty table.
    if (size < 4)
        return;
    // Keeps the count within 0 to 63: a first word of 200 gives 8. The count is not matched to the
    // bytes that follow, so a table may be shorter than its count claims.
    const u32 patchCount = LittleEndian::Read32(data) % 64;

    std::vector<Vector3> positions(kVertexCount);
    std::vector<Vector3> normals(kVertexCount);
    std::vector<u32> indices(kIndexCount);
    std::vector<u32> dataIndices(kIndexCount, 0);
    std::vector<u32> vectorIndices(kIndexCount, 0);
    // Indices 16 to 23 wrap to vertices 0 to 7, so the mesh's own indices are all in range.
    for (u32 i = 0; i < kIndexCount; ++i)
        indices[i] = i % kVertexCount;
    std::vector<Vector3> vectors(2);
    std::vector<u32> words(4);

    GeometryAccum::ImportGeometry mesh;
    // The mesh holds bare pointers into the vectors above, which must therefore not be resized
    // before AddImport is done.
    mesh.positions = positions.data();
    mesh.normals = normals.data();
    mesh.vertexCount = kVertexCount;
    mesh.indices = indices.data();
    mesh.indexCount = kIndexCount;
    mesh.dataIndices = dataIndices.data();
    mesh.vectorIndices = vectorIndices.data();
    mesh.roundEdgeVectors = vectors.data();
    mesh.roundEdgeVectorCount = 2;
    mesh.roundEdgeData = words.data();
    mesh.roundEdgeDataCount = 4;
    mesh.alignedRoundEdgeDataCount = 256;
    mesh.patchBlock = data + 4;
    mesh.patchBlockSize = static_cast<u32>(size - 4);
    mesh.patchCount = patchCount;

    GeometryAccum accum;
    String error;
    if (!accum.AddImport(1, 1, {mesh}, kFieldCount, error))
    {
        Fuzz::Check(!error.IsEmpty(), "a refused table says why");
        return;
    }

    PartlyCoveredElement element;
    // Built on the first accepted table and kept for later runs, so the grids are connected once;
    // the queries are const.
    static const GridElement grid;
    for (u32 flags : {0xFFFFu, 0xFFFFu | GeometryAccum::kSimpleTests, 0xFFFFu | GeometryAccum::kSkipTests})
    {
        // A new target for each set of flags keeps the counts of one pass out of the next. Both
        // elements go into the same target and name material 5, so their patches can share a
        // batch.
        GeometryAccum::Target target;
        accum.Add(element, flags, Matrix3D(), target);
        accum.Add(grid, flags, Matrix3D(), target);
        for (auto& [material, batch] : target.materials)
        {
            u32 vectorCount = 0;
            u32 dataCount = 0;
            accum.CountRoundEdgeData(batch, vectorCount, dataCount);
            std::vector<Vector3> outPositions(batch.vertexCount);
            std::vector<Vector3> outNormals(batch.vertexCount);
            std::vector<u32> outIndices(batch.indexCount);
            std::vector<u32> outDataIndices(batch.indexCount);
            std::vector<u32> outVectorIndices(batch.indexCount);
            std::vector<u32> outData(dataCount);
            std::vector<Vector3> outVectors(vectorCount);
            // One cursor serves all patches of the batch, so each Write goes on where the last one
            // stopped.
            GeometryAccum::WriteCursor cursor;
            cursor.position = outPositions.data();
            cursor.normal = outNormals.data();
            cursor.index = outIndices.data();
            cursor.dataIndex = outDataIndices.data();
            cursor.vectorIndex = outVectorIndices.data();
            cursor.roundEdgeData = outData.data();
            cursor.roundEdgeVector = outVectors.data();
            const u32 id = accum.NextId();
            for (const GeometryAccum::Patch& patch : batch.patches)
                accum.Write(patch, cursor, id);
            // Fewer vertices would leave zeroed entries at the end of the buffers; more would mean
            // writing past them.
            Fuzz::Check(cursor.verticesWritten == batch.vertexCount, "every counted vertex is written");
            for (u32 index : outIndices)
                Fuzz::Check(index < batch.vertexCount, "written indices stay inside the batch");
            // With a dataCount of 0 any entry fails, so a batch that has indices must have round
            // edge data too.
            for (u32 index : outDataIndices)
                Fuzz::Check(index < dataCount, "written data indices stay inside the batch");
        }
    }
}
