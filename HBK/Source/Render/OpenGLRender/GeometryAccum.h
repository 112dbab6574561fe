#pragma once

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/PatchTable.h"

#include <map>
#include <memory>
#include <vector>

namespace VARO {

// Merges the meshes of many placed bricks that share a material into one
// vertex buffer's worth of arrays, leaving out the patches their neighbours cover.
class GeometryAccum
{
public:
    // What Add needs of a placed primitive element.
    class Element
    {
    public:
        virtual ~Element() = default;
        virtual bool IsExcluded() const = 0;
        virtual unsigned long GetDesignKey() const = 0;
        virtual u32 GetMaterial(u32 surface) const = 0;
        // 0 when the surface has none.
        virtual u32 GetDecoration(u32 surface) const = 0;
        virtual u32 GetFieldCount() const = 0;
        // 0 covered, 1 partly covered, 2 visible.
        virtual int GetPatchVisibility(u32 field, bool simple, u32 pointCount, const void* points) const = 0;
    };

    // One mesh of a design: pointers into the design's shared geometry (not
    // owned) and the mesh's checked patch table (owned).
    struct ImportGeometry
    {
        const Vector3* positions = nullptr;
        const Vector3* normals = nullptr;
        const Vector2* textureCoordinates = nullptr;
        u32 vertexCount = 0;
        const u32* roundEdgeData = nullptr;
        u32 roundEdgeDataCount = 0;
        u32 alignedRoundEdgeDataCount = 0;
        const Vector3* roundEdgeVectors = nullptr;
        u32 roundEdgeVectorCount = 0;
        const u32* dataIndices = nullptr;
        const u32* vectorIndices = nullptr;
        const u32* indices = nullptr;
        u32 indexCount = 0;
        // The geometry's patch block (copied by AddImport) and its patch count.
        const u8* patchBlock = nullptr;
        u32 patchBlockSize = 0;
        u32 patchCount = 0;

        bool HasRoundEdgeIndices() const { return dataIndices && vectorIndices; }
        bool HasPatchTable() const { return hasPatchTable; }

    private:
        friend class GeometryAccum;
        // Part of a body record, with arrays of its own; indices count from its first vertex.
        struct BodyPiece
        {
            std::vector<Vector3> positions;
            std::vector<Vector3> normals;
            std::vector<Vector2> textureCoordinates;
            std::vector<u32> indices;
            std::vector<u32> dataIndices;
            std::vector<u32> vectorIndices;
        };
        // A body record whose faces on the design's lowest plane, facing down, below its
        // underside and clear of its outline's sides, are drawn only while the underside
        // is: whatever covers the underside sits on them.
        struct SplitBody
        {
            u32 record = 0;
            BodyPiece rest;
            BodyPiece bottom;
        };
        std::vector<SplitBody> splitBodies;
        u32 undersideRecord = 0;
        std::vector<u32> ownedPatchBlock;
        PatchTable patchTable;
        bool hasPatchTable = false;
        u32 writtenId = 0;
        u32 vectorBase = 0;
        u32 dataBase = 0;
    };

    struct Patch
    {
        const Vector3* positions = nullptr;
        const Vector3* normals = nullptr;
        const Vector2* textureCoordinates = nullptr;
        u32 vertexCount = 0;
        const u32* dataIndices = nullptr;
        const u32* vectorIndices = nullptr;
        const u32* indices = nullptr;
        u32 indexCount = 0;
        // Subtracted from every index when written.
        u32 firstVertex = 0;
        u32 mask = 0;
        u32 meshNumber = 0;
        const Element* element = nullptr;
        Matrix3D transformation;
        ImportGeometry* geometry = nullptr;
    };

    struct AccumulatedPatch
    {
        u32 vertexCount = 0;
        u32 indexCount = 0;
        std::vector<Patch> patches;
    };

    struct Target
    {
        std::map<unsigned long, AccumulatedPatch> materials;
        std::map<unsigned long, AccumulatedPatch> decorations;
    };

    // Where Write puts the next patch. A null normal, texture-coordinate,
    // data or vector pointer means the buffer has no such array.
    struct WriteCursor
    {
        Vector3* position = nullptr;
        Vector3* normal = nullptr;
        Vector2* textureCoordinate = nullptr;
        u32* roundEdgeData = nullptr;
        Vector3* roundEdgeVector = nullptr;
        u32* dataIndex = nullptr;
        u32 dataWordsWritten = 0;
        u32* vectorIndex = nullptr;
        u32 vectorsWritten = 0;
        u32* index = nullptr;
        u32 verticesWritten = 0;
    };

    // Flags of Add. The low bits select patch kinds by their mask: the shipped patch
    // tables put studs under kStudPatches, what is always drawn under kBodyPatches
    // (the bit that also takes a mesh without a table whole) and the underside of a
    // part under kUndersidePatches.
    static constexpr u32 kStudPatches = 1u << 0;
    static constexpr u32 kWholeMeshWithoutPatches = 1u << 1;
    static constexpr u32 kBodyPatches = kWholeMeshWithoutPatches;
    static constexpr u32 kUndersidePatches = 1u << 3;
    static constexpr u32 kSimpleTests = 1u << 30;
    static constexpr u32 kSkipTests = 1u << 31;

    // Adds a design with one entry per mesh (at least one). The patch tables
    // are copied and checked against their meshes and fieldCount; a design
    // whose tables do not fit is refused with the reason in error.
    bool AddImport(unsigned long designKey, u32 meshCount, std::vector<ImportGeometry> meshes, u32 fieldCount,
                   String& error);
    bool HasImport(unsigned long designKey) const { return imports.count(designKey) != 0; }

    void Add(const Element& element, u32 flags, const Matrix3D& transformation, Target& target);
    u32 NextId() { return ++lastId; }
    // The round-edge words and vectors a batch needs, each mesh counted once.
    void CountRoundEdgeData(AccumulatedPatch& batch, u32& vectorCount, u32& dataCount);
    void Write(const Patch& patch, WriteCursor& cursor, u32 id);

private:
    struct ImportPrimitive
    {
        u32 meshCount = 0;
        std::vector<std::unique_ptr<ImportGeometry>> meshes;
    };

    // 0 drops the patch, 1 takes its replacement (or the whole patch), 2 the whole patch.
    static int EvaluateVisibility(const PatchTable::Record& record, const Element& element, bool simple);
    static Patch WholePatch(ImportGeometry& mesh, const PatchTable::Record& record, u32 meshNumber);
    static Patch ReplacementPatch(ImportGeometry& mesh, const PatchTable::Record& record, u32 meshNumber);
    static Patch PiecePatch(ImportGeometry& mesh, const ImportGeometry::BodyPiece& piece, u32 mask, u32 meshNumber);
    static void SplitBottomFaces(ImportGeometry& mesh);
    static BoundingBox BoundsOf(const Vector3* positions, u32 count);
    static bool SplitBodyRecord(const ImportGeometry& mesh, u32 recordNumber, const BoundingBox& outline,
                                const BoundingBox& undersideSpan, ImportGeometry::SplitBody& split);
    static void CopyTriangle(const ImportGeometry& mesh, const PatchTable::Record& record, u32 firstIndex,
                             ImportGeometry::BodyPiece& piece, std::vector<u32>& pieceVertexOf);
    // Whether the bottom faces split off a body record are drawn for this element.
    static bool BottomFacesShow(const ImportGeometry& mesh, const Element& element, u32 flags);

    std::map<unsigned long, ImportPrimitive> imports;
    u32 lastId = 0;
};

} // namespace VARO
