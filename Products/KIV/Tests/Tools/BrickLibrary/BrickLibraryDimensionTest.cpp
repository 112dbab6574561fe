#include "../BrickMesh/MeshTestSupport.h"
#include "GeneratedLibrary.h"

#include "BrickMesh/MeshShapes.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

// Measurements in LDraw units: one model unit is 25 of them, a stud pitch 20.
constexpr float UnitsPerModelUnit = 25.0f;
constexpr float Pitch = 0.8f;

// A real part's size (the body without its studs), how many studs it has and how many
// pin and axle holes.
struct KeyDimensions
{
    u32 designID;
    float width;
    float height;
    float depth;
    u32 studs;
    u32 holes;
};

const KeyDimensions Parts[] = {
    // Bricks and plates.
    {3005, 20, 24, 20, 1, 0},
    {3004, 20, 24, 40, 2, 0},
    {3010, 20, 24, 80, 4, 0},
    {3008, 20, 24, 160, 8, 0},
    {3003, 40, 24, 40, 4, 0},
    {3001, 40, 24, 80, 8, 0},
    {2456, 40, 24, 120, 12, 0},
    {3245, 20, 48, 40, 2, 0},
    {2454, 20, 120, 40, 2, 0},
    {30145, 40, 72, 40, 4, 0},
    {3024, 20, 8, 20, 1, 0},
    {3023, 20, 8, 40, 2, 0},
    {3020, 40, 8, 80, 8, 0},
    {3958, 120, 8, 120, 36, 0},
    {41539, 160, 8, 160, 64, 0},
    {3070, 20, 8, 20, 0, 0},
    {3068, 40, 8, 40, 0, 0},
    {3811, 640, 4, 640, 1024, 0},
    {2357, 40, 24, 40, 3, 0},
    {2420, 40, 8, 40, 3, 0},
    // Slopes and arches.
    {3040, 20, 24, 40, 1, 0},
    {3039, 40, 24, 40, 2, 0},
    {3660, 40, 24, 40, 4, 0},
    {54200, 20, 16, 20, 0, 0},
    {3298, 40, 24, 60, 2, 0},
    {3043, 40, 24, 40, 0, 0},
    {15068, 40, 16, 40, 0, 0},
    {3659, 20, 24, 80, 4, 0},
    {3455, 20, 24, 120, 6, 0},
    // Round parts, studs on the side, brackets.
    {3062, 20, 24, 20, 1, 0},
    {3941, 40, 24, 40, 4, 1},
    {87087, 20, 24, 20, 2, 0},
    {99781, 24, 20, 40, 4, 0},
    {44728, 24, 40, 40, 6, 0},
    {60592, 20, 48, 40, 2, 0},
    // Joints and rails.
    {3937, 20, 22, 40, 0, 0},
    {3680, 40, 8, 40, 0, 0},
    {4510, 29, 8, 160, 8, 0},
    {32028, 29, 8, 40, 2, 0},
    {2653, 20, 24, 80, 4, 0},
    // Bricks with pin holes, beams, axles, gears and wheels.
    {6541, 20, 24, 20, 1, 1},
    {3700, 20, 24, 40, 2, 1},
    {3701, 20, 24, 80, 4, 3},
    {32316, 20, 18, 98, 0, 5},
    {32524, 20, 18, 138, 0, 7},
    {32140, 20, 38, 78, 0, 5},
    {3706, 120, 12, 12, 0, 0},
    {3647, 20, 25, 25, 0, 1},
    {3648, 19.2f, 65, 65, 0, 1},
    {3649, 20, 105, 105, 0, 1},
    {4185, 10, 60, 60, 0, 1},
    {3482, 20, 44, 44, 0, 1},
    {56145, 50, 76, 76, 0, 1},
};

Vector3 InLDU(const Vector3& v)
{
    return v * UnitsPerModelUnit;
}

bool OnPitch(float offset)
{
    const float steps = offset / Pitch - 0.5f;
    return std::fabs(steps - std::round(steps)) < 0.01f;
}

// One process loads the library once: the whole table is one test.
TEST(BrickLibraryDimensionTest, KeyDimensionsMatchTheRealParts)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded);
    for (const KeyDimensions& expected : Parts)
    {
        SCOPED_TRACE(expected.designID);
        const Primitive& primitive = library.GetPrimitive(expected.designID);
        const BoundingBox& outline = primitive.GetBone(0).boundingBox;
        const Vector3 size = InLDU(outline.GetSize());
        EXPECT_NEAR(size.x, expected.width, 0.5f);
        EXPECT_NEAR(size.y, expected.height, 0.5f);
        EXPECT_NEAR(size.z, expected.depth, 0.5f);

        u32 studs = 0;
        std::vector<Vector3> holes;
        for (const RefPointer<ConnectionField>& field : primitive.GetBone(0).connectionFields)
        {
            const Matrix3D& frame = field->GetTransformation();
            if (const auto* grid = dynamic_cast<const ConnectionFieldPlanar*>(field.Get()))
            {
                if (grid->GetType() != 3 && grid->GetType() != 5)
                    continue;
                const Vector3 normal = Vector3(0, 1, 0) * frame - Vector3() * frame;
                for (u32 z = 1; z < grid->GetHeight(); z += 2)
                    for (u32 x = 1; x < grid->GetWidth(); x += 2)
                    {
                        ++studs;
                        if (normal.y < 0.99f)
                            continue;
                        // Studs on top stand on the pitch lattice of the part's outline.
                        const Vector3 stud = Vector3(0.4f * x, 0.0f, 0.4f * z) * frame;
                        EXPECT_TRUE(OnPitch(stud.x - outline.min.x) && OnPitch(stud.z - outline.min.z))
                            << "stud at " << stud.x << ", " << stud.z;
                    }
            }
            else if (const auto* line = dynamic_cast<const ConnectionFieldAxle*>(field.Get()))
            {
                if (line->GetType() == 5 || line->GetType() == 7)
                    holes.push_back(Vector3(0.0f, line->GetLength() * 0.5f, 0.0f) * frame);
            }
        }
        EXPECT_EQ(studs, expected.studs);
        EXPECT_EQ(holes.size(), expected.holes);
        // Holes lie a whole number of pitches apart.
        for (const Vector3& hole : holes)
        {
            const Vector3 apart = InLDU(hole - holes.front());
            for (const float along : {apart.x, apart.y, apart.z})
                EXPECT_NEAR(std::fmod(std::fabs(along) + 0.5f, 20.0f), 0.5f, 0.5f)
                    << "hole apart by " << along;
        }
    }
}

// The real parts' sizes, studs included, smallest first: a design matches whatever way it
// lies in its own frame.
std::map<u32, std::array<float, 3>> ReadRealSizes()
{
    std::ifstream in(std::string(BRICK_LIBRARY_TEST_DATA) + "/real-extents.tsv");
    std::map<u32, std::array<float, 3>> sizes;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        u32 designID = 0;
        float box[6] = {};
        fields >> designID;
        for (float& value : box)
            fields >> value;
        if (!fields)
            continue;
        std::array<float, 3> size = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
        std::sort(size.begin(), size.end());
        sizes[designID] = size;
    }
    return sizes;
}

// Every measured design's mesh is as large as the real part in each direction, within
// 1 LDU, so that a family that drifts fails.
TEST(BrickLibraryDimensionTest, ExtentsMatchTheRealParts)
{
    const std::map<u32, std::array<float, 3>> real = ReadRealSizes();
    ASSERT_GT(real.size(), 90u);
    for (const auto& [designID, expected] : real)
    {
        SCOPED_TRACE(designID);
        const BrickDesign* design = LibraryCatalog().Find(designID);
        if (design == nullptr)
        {
            ADD_FAILURE() << "no design";
            continue;
        }
        const Vector3 box = InLDU(design->mesh.GetBoundingBox().GetSize());
        std::array<float, 3> size = {box.x, box.y, box.z};
        std::sort(size.begin(), size.end());
        for (u32 axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(size[axis], expected[axis], 1.0f) << "extent " << axis;
    }
}

// The real parts' boxes in their own frames, and where the test copy of the LDraw frames
// puts each design in them: q = R (25 p) + t.
struct RealBox
{
    float min[3] = {};
    float max[3] = {};
};

std::map<u32, RealBox> ReadRealBoxes()
{
    std::ifstream in(std::string(BRICK_LIBRARY_TEST_DATA) + "/real-extents.tsv");
    std::map<u32, RealBox> boxes;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        u32 designID = 0;
        RealBox box;
        fields >> designID >> box.min[0] >> box.min[1] >> box.min[2] >> box.max[0] >> box.max[1] >>
            box.max[2];
        if (fields)
            boxes[designID] = box;
    }
    return boxes;
}

struct FrameRow
{
    float rotation[9] = {};
    float translation[3] = {};
};

std::map<u32, FrameRow> ReadFrameRows()
{
    std::ifstream in(std::string(BRICK_LIBRARY_TEST_DATA) + "/ldraw-frames.tsv");
    std::map<u32, FrameRow> rows;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        u32 designID = 0;
        std::string file;
        FrameRow row;
        fields >> designID >> file;
        for (float& value : row.rotation)
            fields >> value;
        for (float& value : row.translation)
            fields >> value;
        if (fields)
            rows[designID] = row;
    }
    return rows;
}

// Every measured design has an LDraw frame, and that frame lays the design's mesh over the
// real part's box within 1 LDU on every side: a part imported from another editor's file
// covers the place the real part would.
TEST(BrickLibraryDimensionTest, LDrawFramesLayEveryMeshOnTheRealBox)
{
    const std::map<u32, RealBox> real = ReadRealBoxes();
    const std::map<u32, FrameRow> frames = ReadFrameRows();
    ASSERT_GT(real.size(), 90u);
    for (const auto& [designID, expected] : real)
    {
        SCOPED_TRACE(designID);
        const auto frame = frames.find(designID);
        if (frame == frames.end())
        {
            ADD_FAILURE() << "no LDraw frame";
            continue;
        }
        const BrickDesign* design = LibraryCatalog().Find(designID);
        if (design == nullptr)
            continue;
        const BoundingBox box = design->mesh.GetBoundingBox();
        float min[3] = {1e9f, 1e9f, 1e9f};
        float max[3] = {-1e9f, -1e9f, -1e9f};
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const Vector3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
            for (u32 r = 0; r < 3; ++r)
            {
                const float* row = &frame->second.rotation[3 * r];
                const float q = UnitsPerModelUnit * (row[0] * p.x + row[1] * p.y + row[2] * p.z) +
                                frame->second.translation[r];
                min[r] = std::min(min[r], q);
                max[r] = std::max(max[r], q);
            }
        }
        for (u32 axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(min[axis], expected.min[axis], 1.0f) << "low side " << axis;
            EXPECT_NEAR(max[axis], expected.max[axis], 1.0f) << "high side " << axis;
        }
    }
}

// Where the joints turn, in LDraw units above the part's bottom.
TEST(BrickLibraryPivotTest, JointsTurnWhereTheRealPartsDo)
{
    const struct
    {
        u32 designID;
        u32 kind;
        float height;
    } pivots[] = {{3937, ConnectionFieldKind::Hinge, 14},
                  {2429, ConnectionFieldKind::Hinge, 4},
                  {3680, ConnectionFieldKind::Hinge, 8},
                  {14417, ConnectionFieldKind::Ball, 4}};
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded);
    for (const auto& pivot : pivots)
    {
        SCOPED_TRACE(pivot.designID);
        const Primitive& primitive = library.GetPrimitive(pivot.designID);
        bool found = false;
        for (const RefPointer<ConnectionField>& field : primitive.GetBone(0).connectionFields)
            if (field->GetKind() == pivot.kind)
            {
                found = true;
                // Every one of these parts stands on y = 0.
                EXPECT_NEAR(field->GetTransformation().GetTranslation().y * UnitsPerModelUnit, pivot.height,
                            0.5f);
            }
        EXPECT_TRUE(found);
    }
    // The shock absorber: 6.5 pitches between its holes when fully drawn out, the rod
    // reaching that far into the cylinder that the two are as long as the real parts.
    const Primitive& cylinder = library.GetPrimitive(4255);
    const Primitive& rod = library.GetPrimitive(731);
    EXPECT_NEAR(InLDU(cylinder.GetBone(0).boundingBox.GetSize()).y +
                    InLDU(rod.GetBone(0).boundingBox.GetSize()).y,
                68.0f + 90.0f, 0.5f);
}

// The slopes' shape where it matters for building: the flat top is exactly the back row
// of studs and the front lip 4 high; inverted slopes are 4 thick at the front and hollow
// under their back row, where the studs of the part below go.
TEST(BrickLibrarySlopeTest, TopsLipsAndHollows)
{
    const Vector3 down(0.0f, -1.0f, 0.0f);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const auto heightAt = [&](u32 designID, float x, float z) {
        const auto hit =
            BrickMeshTest::CastRay(LibraryCatalog().Find(designID)->mesh, Vector3(x, 5.0f, z), down);
        return hit ? (5.0f - hit->distance) * UnitsPerModelUnit : -1.0f;
    };
    const auto undersideAt = [&](u32 designID, float x, float z) {
        const auto hit =
            BrickMeshTest::CastRay(LibraryCatalog().Find(designID)->mesh, Vector3(x, -5.0f, z), up);
        return hit ? (hit->distance - 5.0f) * UnitsPerModelUnit : -1.0f;
    };
    for (const u32 slope : {3040u, 3039u, 3038u, 3037u})
    {
        SCOPED_TRACE(slope);
        // Flat over the back row (z from -0.8 to 0), 45 degrees down to the lip.
        EXPECT_NEAR(heightAt(slope, 0.2f, -0.02f), 24.0f, 0.1f);
        EXPECT_NEAR(heightAt(slope, 0.2f, 0.4f), 14.0f, 0.1f);
        EXPECT_NEAR(heightAt(slope, 0.2f, 0.79f), 4.25f, 0.1f);
    }
    for (const u32 slope : {3665u, 3660u})
    {
        SCOPED_TRACE(slope);
        EXPECT_NEAR(undersideAt(slope, 0.2f, 0.79f), 19.75f, 0.1f);
        // Under the back row's stud the ray reaches the inside of the top.
        const float studX = slope == 3660u ? 0.4f : 0.0f;
        EXPECT_GT(undersideAt(slope, studX, -0.4f), MeshShapes::StudHeight * UnitsPerModelUnit);
    }
}

} // namespace

namespace {

// Under every receiving grid, where a stud of the part below goes in, the part is hollow at
// least a stud high: a ray up from below each stud place meets nothing lower.
TEST(BrickLibraryUndersideTest, StudsFitUnderEveryReceivingGrid)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    ASSERT_TRUE(library.loaded);
    constexpr float Below = 0.5f;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        if (!design.bones.IsEmpty())
            continue;
        SCOPED_TRACE(design.designID);
        const Primitive& primitive = library.GetPrimitive(design.designID);
        for (const RefPointer<ConnectionField>& field : primitive.GetBone(0).connectionFields)
        {
            const auto* grid = dynamic_cast<const ConnectionFieldPlanar*>(field.Get());
            if (grid == nullptr ||
                (grid->GetType() != PlanarFieldType::TubeArray && grid->GetType() != PlanarFieldType::Tube))
                continue;
            const Matrix3D& frame = grid->GetTransformation();
            const Vector3 up = Vector3(0, 1, 0) * frame - Vector3() * frame;
            for (u32 z = 1; z < grid->GetHeight(); z += 2)
                for (u32 x = 1; x < grid->GetWidth(); x += 2)
                {
                    const Vector3 place = Vector3(0.4f * x, 0.0f, 0.4f * z) * frame;
                    const auto hit = BrickMeshTest::CastRay(design.mesh, place - up * Below, up);
                    // Round bricks and cones are open right through.
                    if (!hit.has_value())
                        continue;
                    EXPECT_GT(hit->distance - Below, MeshShapes::StudHeight)
                        << "solid over the stud place " << place.x << ", " << place.y << ", " << place.z;
                }
        }
    }
}

// Where a part's data puts an axle hole through it, an axle passes: rays along the hole's
// arms and its middle meet nothing, while beside the hole the part is solid.
TEST(BrickLibraryUndersideTest, AxleHolesGoThrough)
{
    const Vector3 down(0.0f, -1.0f, 0.0f);
    for (const u32 designID : {4032u, 3941u})
    {
        SCOPED_TRACE(designID);
        const BrickMesh& mesh = LibraryCatalog().Find(designID)->mesh;
        for (const Vector3 at :
             {Vector3(0.0f, 5.0f, 0.0f), Vector3(0.2f, 5.0f, 0.0f), Vector3(0.0f, 5.0f, -0.2f)})
            EXPECT_FALSE(BrickMeshTest::CastRay(mesh, at, down).has_value()) << at.x << ", " << at.z;
        EXPECT_TRUE(BrickMeshTest::CastRay(mesh, Vector3(0.2f, 5.0f, 0.2f), down).has_value());
    }
    // Holes across a brick and a beam, along x: the cross, not a round pin hole.
    const Vector3 along(-1.0f, 0.0f, 0.0f);
    const struct
    {
        u32 designID;
        Vector3 centre;
    } sideways[] = {{32064, Vector3(5.0f, 0.58f, 0.0f)}, {60483, Vector3(5.0f, 0.4f, -0.4f)}};
    for (const auto& hole : sideways)
    {
        SCOPED_TRACE(hole.designID);
        const BrickMesh& mesh = LibraryCatalog().Find(hole.designID)->mesh;
        for (const Vector3 offset : {Vector3(), Vector3(0.0f, 0.2f, 0.0f), Vector3(0.0f, 0.0f, -0.2f)})
            EXPECT_FALSE(BrickMeshTest::CastRay(mesh, hole.centre + offset, along).has_value())
                << offset.y << ", " << offset.z;
        EXPECT_TRUE(BrickMeshTest::CastRay(mesh, hole.centre + Vector3(0.0f, 0.17f, 0.17f), along).has_value());
    }
}

} // namespace
