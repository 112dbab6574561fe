#include "GeneratedLibrary.h"

#include "BrickDatabase/BrickGeometry.h"
#include "BrickLibrary/PatchBlockWriter.h"
#include "BrickMesh/MeshShapes.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldMath.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"
#include "Render/OpenGLRender/PatchTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;
using VARO::ConnectionFieldMath::GetAxisY;
using VARO::ConnectionFieldMath::GetOrigin;

namespace {

struct ReadTable
{
    std::vector<u32> words;
    PatchTable table;
    bool ok = false;
    String error;
};

// The patch block of a geometry, read and checked as the renderer reads it.
void ReadPatches(const BrickGeometry& geometry, u32 fieldCount, ReadTable& read)
{
    const u32 size = geometry.GetExtraBlockSize();
    read.words.assign((size + 3) / 4, 0);
    if (size != 0)
        std::memcpy(read.words.data(), geometry.GetExtraBlock(), size);
    PatchTable::MeshLimits limits;
    limits.vertexCount = geometry.GetVertexCount();
    limits.indexCount = geometry.GetIndexCount();
    limits.hasNormals = geometry.GetNormals() != nullptr;
    limits.fieldCount = fieldCount;
    read.ok = read.table.Read(reinterpret_cast<const u8*>(read.words.data()), size,
                              geometry.GetExtraBlockWord(), limits, geometry.GetIndices(), read.error);
}

// The pin hole that a record's test names, or null.
const ConnectionFieldAxle* PinHoleOf(const PatchTable::Record& record,
                                     const BasicArray<RefPointer<ConnectionField>>& fields)
{
    if (record.groups.size() != 1 || record.groups[0].tests.size() != 1)
        return nullptr;
    return ConnectionField::As<ConnectionFieldAxle>(fields[record.groups[0].tests[0].fieldIndex].Get());
}

// Records of the mask; of the underside mask, those of receiving grids or of pin holes.
u32 CountMask(const PatchTable& table, u32 mask, const BasicArray<RefPointer<ConnectionField>>& fields,
              bool pinHoles = false)
{
    u32 count = 0;
    for (const PatchTable::Record& record : table.GetRecords())
        count += record.mask == mask && (PinHoleOf(record, fields) != nullptr) == pinHoles ? 1 : 0;
    return count;
}

// Each vertex of a pin hole's patch lies on the hole's wall: on its cylinder, between its ends.
void ExpectOnTheWallOf(const ConnectionFieldAxle& hole, const Vector3& vertex)
{
    const Matrix3D& frame = hole.GetTransformation();
    const Vector3 offset = vertex - GetOrigin(frame);
    const float along = offset.Dot(GetAxisY(frame));
    EXPECT_GE(along, -0.01f);
    EXPECT_LE(along, hole.GetLength() + 0.01f);
    EXPECT_NEAR((offset - GetAxisY(frame) * along).GetLength(), MeshShapes::PinHoleRadius, 0.01f);
}

// Whether the triangle lies on a side or the top of the outline, facing out: the outside
// of the part, which no neighbour on a grid covers. The bottom is left out.
bool IsOutsideFace(const BoundingBox& outline, const Vector3* positions, const u32* corners)
{
    const Vector3& a = positions[corners[0]];
    const Vector3& b = positions[corners[1]];
    const Vector3& c = positions[corners[2]];
    Vector3 normal = (b - a).Cross(c - a);
    if (normal.GetLength() <= 0.0f)
        return false;
    normal = normal * (1.0f / normal.GetLength());
    struct Side
    {
        int axis;
        float at;
        float facing;
    };
    const Side sides[] = {{0, outline.min.x, -1},
                          {0, outline.max.x, 1},
                          {1, outline.max.y, 1},
                          {2, outline.min.z, -1},
                          {2, outline.max.z, 1}};
    for (const Side& side : sides)
    {
        const auto along = [&](const Vector3& v) {
            return side.axis == 0 ? v.x : side.axis == 1 ? v.y : v.z;
        };
        const bool onPlane = std::fabs(along(a) - side.at) < 1e-3f && std::fabs(along(b) - side.at) < 1e-3f &&
                             std::fabs(along(c) - side.at) < 1e-3f;
        if (onPlane && along(normal) * side.facing > 0.9f)
            return true;
    }
    return false;
}

u32 PointOf(const PatchTable::Test& test, u32 n)
{
    u32 point = 0;
    std::memcpy(&point, test.points + 4 * n, 4);
    return point;
}

// Every design's shipped geometry: the patches cover the mesh exactly once, each stud
// patch lies in the cylinder of the stud point its test names, and each underside patch
// lies below the part's top and names the stud places of a receiving grid.
TEST(BrickLibraryPatchTest, ShippedGeometryCarriesAConsistentPatchBlock)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded);
    u32 designsWithPatches = 0;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        SCOPED_TRACE(design.designID);
        const Primitive& primitive = library.GetPrimitive(design.designID);
        RefPointer<BrickGeometry> geometry = library.database->QueryMaterialGeometry(&primitive, 0);
        ASSERT_TRUE(geometry);
        if (geometry->GetExtraBlockSize() == 0)
            continue;
        ++designsWithPatches;
        ASSERT_EQ(primitive.GetBoneCount(), 1u);
        const auto& fields = primitive.GetBone(0).connectionFields;
        ReadTable read;
        ReadPatches(*geometry, fields.GetSize(), read);
        ASSERT_TRUE(read.ok) << read.error.ToUTF8().GetData();

        u32 indices = 0;
        for (const PatchTable::Record& record : read.table.GetRecords())
        {
            EXPECT_EQ(record.firstIndex, indices);
            indices += record.indexCount;
            if (record.mask == PatchBlockWriter::BodyMask)
            {
                EXPECT_TRUE(record.groups.empty());
                continue;
            }
            ASSERT_EQ(record.groups.size(), 1u);
            ASSERT_EQ(record.groups[0].tests.size(), 1u);
            const PatchTable::Test& test = record.groups[0].tests[0];
            if (const ConnectionFieldAxle* hole = PinHoleOf(record, fields))
            {
                EXPECT_EQ(record.mask, PatchBlockWriter::UndersideMask);
                EXPECT_EQ(hole->GetType(), AxleFieldType::PinHole);
                EXPECT_EQ(test.pointCount, 0u);
                for (u32 v = record.firstVertex; v < record.firstVertex + record.vertexCount; ++v)
                    ExpectOnTheWallOf(*hole, geometry->GetPositions()[v]);
                continue;
            }
            const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(fields[test.fieldIndex].Get());
            ASSERT_NE(grid, nullptr);
            Matrix3D toGrid;
            ASSERT_TRUE(toGrid.Invert(grid->GetTransformation()));
            for (u32 n = 0; n < test.pointCount; ++n)
                ASSERT_LT(PointOf(test, n), grid->GetPointCount());
            for (u32 i = record.firstIndex; i < record.firstIndex + record.indexCount; i += 3)
                EXPECT_FALSE(
                    IsOutsideFace(design.outline, geometry->GetPositions(), geometry->GetIndices() + i))
                    << "triangle at index " << i << " of a patch with mask " << record.mask;
            for (u32 v = record.firstVertex; v < record.firstVertex + record.vertexCount; ++v)
            {
                const Vector3 local = geometry->GetPositions()[v] * toGrid;
                if (record.mask == PatchBlockWriter::StudMask)
                {
                    ASSERT_EQ(test.pointCount, 1u);
                    const u32 point = PointOf(test, 0);
                    EXPECT_TRUE(grid->GetPoint(point).flags & ConnectionPoint::StudFlag);
                    const Vector3 offset = local - grid->GetPointPosition(point);
                    EXPECT_LE(offset.x * offset.x + offset.z * offset.z, 0.25f * 0.25f);
                    EXPECT_GE(local.y, -0.01f);
                    EXPECT_LE(local.y, MeshShapes::StudHeight + 0.01f);
                }
                else
                {
                    EXPECT_EQ(record.mask, PatchBlockWriter::UndersideMask);
                    EXPECT_LT(geometry->GetPositions()[v].y, design.outline.max.y - 0.01f);
                }
            }
        }
        EXPECT_EQ(indices, geometry->GetIndexCount());
    }
    EXPECT_GT(designsWithPatches, 100u);
}

// What the common parts cover: a stud patch per stud, one underside where the part has
// a cavity over a receiving grid, a wall per pin hole.
TEST(BrickLibraryPatchTest, CommonPartsGetTheirStudUndersideAndHolePatches)
{
    struct Case
    {
        u32 designID;
        u32 studs;
        u32 undersides;
        u32 holes;
        // The least share of the triangles that a covered part leaves out.
        float coveredShare;
    };
    const Case cases[] = {
        {3001, 8, 1, 0, 0.8f},  // brick 2x4
        {3003, 4, 1, 0, 0.7f},  // brick 2x2
        {3010, 4, 1, 0, 0.5f},  // brick 1x4: pins underneath
        {3020, 8, 1, 0, 0.8f},  // plate 2x4
        {3039, 2, 1, 0, 0.5f},  // slope 2x2: its sloped face stays
        {3700, 2, 1, 1, 0.3f},  // brick 1x2 with a pin hole
        {3068, 0, 1, 0, 0.5f},  // tile 2x2: no studs
        {32316, 0, 0, 5, 0.2f}, // beam of five holes: their walls
        {3673, 0, 0, 0, 0.0f},  // pin: nothing of it is covered
    };
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.designID);
        const BrickDesign* design = LibraryCatalog().Find(test.designID);
        ASSERT_NE(design, nullptr);
        const PatchBlockWriter::Result result = PatchBlockWriter::Build(*design);
        EXPECT_EQ(result.mesh.GetIndexCount(), design->mesh.GetIndexCount());
        if (test.studs + test.undersides + test.holes == 0)
        {
            EXPECT_TRUE(result.block.empty());
            continue;
        }
        const Primitive& primitive = library.GetPrimitive(test.designID);
        RefPointer<BrickGeometry> geometry = library.database->QueryMaterialGeometry(&primitive, 0);
        ASSERT_TRUE(geometry);
        ReadTable read;
        ReadPatches(*geometry, primitive.GetBone(0).connectionFields.GetSize(), read);
        ASSERT_TRUE(read.ok) << read.error.ToUTF8().GetData();
        const auto& fields = primitive.GetBone(0).connectionFields;
        EXPECT_EQ(CountMask(read.table, PatchBlockWriter::StudMask, fields), test.studs);
        EXPECT_EQ(CountMask(read.table, PatchBlockWriter::UndersideMask, fields), test.undersides);
        EXPECT_EQ(CountMask(read.table, PatchBlockWriter::UndersideMask, fields, true), test.holes);
        u32 covered = 0;
        for (const PatchTable::Record& record : read.table.GetRecords())
            covered += record.mask == PatchBlockWriter::BodyMask ? 0 : record.indexCount;
        EXPECT_GE(covered, test.coveredShare * geometry->GetIndexCount());
    }
}

} // namespace
