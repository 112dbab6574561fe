/*
 * Holds generated brick designs to measurements taken from the real parts, and checks that their
 * connection volumes leave room for a neighbour. Tables of constants carry the measurements, and
 * each test walks its table, looks the design up by number and compares mesh or frame in small
 * tolerances. Model coordinates are scaled by 25 and then turned and shifted into LDraw units
 * (LDU) whenever a real coordinate is compared, while ray distances stay in model units. The two
 * worm tests work on mesh vertices directly, reading the thread from their angle and their place
 * along the axis. The last test leaves the meshes aside and places a 1x1 plate on the primitives
 * of the generated library, place by place.
 */
#include "../BrickMesh/MeshTestSupport.h"
#include "GeneratedLibrary.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/LDrawFrames.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

// LDraw units in one model unit. A step of 0.8 between studs is 20 LDU and a plate's height of
// 0.32 is 8 LDU; the other way, a tolerance of 1 LDU is 0.04 model units.
constexpr float UnitsPerModelUnitBrickLibraryShape = 25.0f;

// A reshaped part's real box in its own LDraw frame (LDraw units, y down, studs included),
// and the frame that lays our design on it: q = R (25 p) + t.
struct RealPart
{
    // Key for both lookups, the written LDraw frame and the catalogue design, so a row needs an
    // entry in each or its test stops there.
    u32 designID;
    // Lowest coordinate on each LDraw axis. As y points down, min[1] is the top of the part: 3829
    // reaches up to -29.5 and stands on 8.
    float min[3];
    // Highest coordinate on each LDraw axis, so max[1] is the underside. For 3626 that is 24, the
    // same number as its translation in y, because the model's y = 0 lies on its bottom face.
    float max[3];
    // Row-major: row r starts at index 3 * r and gives LDraw axis r. Entries are 0, 1 or -1, so a
    // row picks one model axis and its sign. The matrices in both tables have determinant 1, which
    // makes them turns and not mirrorings; left and right parts such as 41769 and 41770 therefore
    // share a frame and differ in their meshes.
    float rotation[9];
    // Where the model's origin lands in the LDraw frame. It is in LDraw units already and is added
    // after the scaling by 25, so it must not be scaled again.
    float translation[3];
};

// Two kinds of frame fill most of the table. In 3680 x is kept while y and z change sign, so model
// heights 0 and 0.32 land on 8 and 0, the two ends of its box in y. In 3482 the first and third
// rows swap x and z, so the model's x axis, along which the wheel's hub runs, becomes LDraw z, and
// a hub end at x = 0.4 lands on z = 10.
const RealPart ReshapedParts[] = {
    {3482, {-22.0f, -22.0f, -10.0f}, {22.0f, 22.0f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {4185, {-30.0f, -30.0f, -5.0f}, {30.0f, 30.0f, 5.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {3680, {-20.0f, 0.0f, -20.0f}, {20.0f, 8.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {3829, {-20.0f, -29.5f, -10.0f}, {20.0f, 8.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {3626, {-13.0f, -4.0f, -13.0f}, {13.0f, 24.0f, 13.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {3901, {-15.1f, -7.0f, -15.0f}, {14.9f, 17.0f, 15.9f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 3, 0.5f}},
    {3624, {-16.3f, -9.4f, -18.3f}, {16.4f, 6.4f, 17.4f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {3834, {-16.0f, -14.0f, -20.0f}, {16.0f, 12.0f, 28.2f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {56145, {-38.0f, -38.0f, -25.0f}, {38.0f, 38.0f, 25.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {44309, {-54.0f, -54.0f, -27.0f}, {54.0f, 54.0f, 27.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {55982, {-21.0f, -21.0f, -17.0f}, {21.0f, 21.0f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 1.5f}},
    {41769, {-20.0f, -4.0f, -40.0f}, {20.0f, 8.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {41770, {-20.0f, -4.0f, -40.0f}, {20.0f, 8.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {43722, {-20.0f, -4.0f, -30.0f}, {20.0f, 8.0f, 30.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {43723, {-20.0f, -4.0f, -30.0f}, {20.0f, 8.0f, 30.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {3062, {-10.0f, -4.0f, -10.0f}, {10.0f, 24.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {4073, {-10.0f, -4.0f, -10.0f}, {10.0f, 8.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {4589, {-10.0f, -4.0f, -10.0f}, {10.0f, 24.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {11477, {-10.0f, -16.0f, -20.0f}, {10.0f, 0.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {15068, {-20.0f, -16.0f, -20.0f}, {20.0f, 0.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {61678, {-10.0f, 0.0f, -40.0f}, {10.0f, 24.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {93606, {-20.0f, 0.0f, -40.0f}, {20.0f, 24.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {3633, {-40.0f, 0.0f, -10.0f}, {40.0f, 24.0f, 10.0f}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 24, 0}},
    {6157, {-44.0f, 0.0f, -20.0f}, {44.0f, 16.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 16, 0}},
    {6589, {-16.0f, -16.0f, -3.0f}, {16.0f, 16.0f, 7.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 2}},
    {3650, {-33.0f, -33.0f, -8.0f}, {33.0f, 33.0f, 12.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {32269, {-27.0f, -27.0f, -10.0f}, {27.0f, 27.0f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {94925, {-21.6f, -21.6f, -10.0f}, {21.6f, 21.6f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {4716, {-12.7f, -12.7f, -20.0f}, {12.7f, 12.7f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, 0}},
    {731, {-10.0f, -25.0f, -10.0f}, {10.0f, 65.0f, 10.0f}, {0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 55, 0}},
    {4255, {-10.0f, -10.0f, -10.0f}, {10.0f, 58.0f, 10.0f}, {0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 0, 0}},
    {3828, {-14.0f, -2.0f, -14.0f}, {14.0f, 6.0f, 14.0f}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, -2, 0}},
    {2429, {-40.0f, -4.0f, -8.0f}, {8.0f, 8.0f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {-20, 8, 10}},
    {2430, {-8.0f, -4.0f, -8.0f}, {40.0f, 8.0f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 8, 0}},
    {3830, {-8.0f, -4.0f, -8.0f}, {40.0f, 24.0f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 24, 0}},
    {3831, {-40.0f, -4.0f, -8.0f}, {8.0f, 24.0f, 20.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {-20, 24, 10}},
    {3815, {-18.0f, -11.0f, -10.0f}, {18.0f, 21.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {3937, {-20.0f, 2.0f, -10.0f}, {20.0f, 24.0f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 24, 0}},
    {3938, {-20.0f, -4.0f, -10.0f}, {20.0f, 16.0f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 10, 0}},
    {3820, {-6.0f, -7.7f, -15.5f}, {6.0f, 4.6f, 13.0f}, {1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, -1.5f, -7.0f}},
};

// Everyday parts added to the library, measured the same way.
const RealPart AddedParts[] = {
    {60616, {-3.75f, 3.25f, -7.75f}, {67.0f, 136.75f, 7.75f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 136.75f, 0}},
    {2436, {-40.0f, -4.0f, -18.0f}, {40.0f, 20.0f, 10.0f}, {0, 0, -1, 0, -1, 0, -1, 0, 0}, {0, 8.12f, 0}},
    {3839, {-30.0f, -4.0f, -30.0f}, {30.0f, 10.0f, 10.0f}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 8, 0}},
    {4150, {-20.0f, 0.0f, -20.0f}, {20.0f, 8.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {4175, {-20.0f, -4.0f, -18.0f}, {20.0f, 48.0f, 10.0f}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 8, 0}},
    {4871, {-20.0f, -4.0f, -40.0f}, {20.0f, 24.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {6019, {-10.0f, -6.0f, -24.0f}, {10.0f, 10.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 8, 0}},
    {6091, {-10.0f, 0.0f, -30.0f}, {10.0f, 32.0f, 10.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 32, -10}},
    {6143, {-20.0f, -4.0f, -20.0f}, {20.0f, 24.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {6180, {-60.0f, -4.0f, -40.0f}, {60.0f, 8.0f, 40.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 8, 0}},
    {30165, {-20.0f, -4.0f, -20.0f}, {20.0f, 24.0f, 20.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {32064, {-20.0f, -4.0f, -10.0f}, {20.0f, 24.0f, 10.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 24, 0}},
    {32198, {-26.0f, -26.0f, -7.0f}, {26.0f, 26.0f, 3.0f}, {0, 0, 1, 0, -1, 0, 1, 0, 0}, {0, 0, -2}},
    {48729, {-11.0f, -7.3f, -4.0f}, {11.0f, 31.0f, 4.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
    {48336, {-20.0f, -4.0f, -26.0f}, {20.0f, 8.0f, 10.0f}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 8, 0}},
    {50950, {-10.0f, 0.0f, -30.0f}, {10.0f, 24.0f, 30.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 24, 0}},
    {60483, {-9.0f, -10.0f, -9.0f}, {9.0f, 10.0f, 29.0f}, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {-10, 0, 10}},
    {63141, {-108.0f, -4.0f, -8.0f}, {108.0f, 8.0f, 8.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {-100, 1.5f, 0}},
    {93273, {-10.0f, -16.0f, -40.0f}, {10.0f, 0.0f, 40.0f}, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}},
};

// The LDraw frame the library writes for a design is the measured one, and our mesh laid
// with it into the real part's frame covers the real part's box within 1 LDU on every side.
void ExpectOnTheRealBoxes(const RealPart* parts, size_t count)
{
    // The array arrives as a pointer and a length, and the span puts the two back together for the
    // loop. A count larger than the array would read past its end, which is why the callers take
    // it from std::size.
    for (const RealPart& part : std::span(parts, count))
    {
        // Adds the design number to failures raised in this pass of the loop; without it the
        // messages would give an axis but not the part.
        SCOPED_TRACE(part.designID);
        const LDrawFrames::Frame* written = LDrawFrames::Find(part.designID);
        // A fatal assertion returns from this helper at once, so a missing frame also leaves the
        // rows after it unchecked. The helper has to return void for this macro to compile.
        ASSERT_NE(written, nullptr);
        // Exact comparison is right here, because the entries are whole numbers that a float holds
        // without rounding. A frame with a wrong sign fails even where the box is symmetric and
        // would look the same after the turn.
        for (u32 k = 0; k < 9; ++k)
            EXPECT_EQ(written->rotation[k], part.rotation[k]) << "rotation " << k;
        // Half a unit of slack, so a measured 8.12 accepts a written value from 7.62 to 8.62. The
        // box check further down uses the measured translation and not the written one, so the two
        // tolerances do not add up there.
        for (u32 r = 0; r < 3; ++r)
            EXPECT_NEAR(written->translation[r], part.translation[r], 0.5f) << "translation " << r;
        const BrickDesign* design = LibraryCatalog().Find(part.designID);
        // The design is dereferenced on the next line, so this has to be fatal and not a mere
        // expectation.
        ASSERT_NE(design, nullptr);
        // The box is in model units and model axes. It is carried over to the LDraw frame by its
        // corners, which gives the exact box of the turned mesh only because the rotations are
        // quarter and half turns; with a slanting frame the result would be too large.
        const BoundingBox box = design->mesh.GetBoundingBox();
        // Starting values far beyond a part's size, turned inside out, so that the first corner
        // replaces both ends on each axis.
        float min[3] = {1e9f, 1e9f, 1e9f};
        float max[3] = {-1e9f, -1e9f, -1e9f};
        // The low three bits of the counter choose the end on x, y and z. Corner 5 is binary 101:
        // the high end in x, the low end in y and the high end in z. Taking all eight spares the
        // code from working out which ends trade places when a row has a minus sign: for 3680 the
        // model's high y becomes the low LDraw y.
        for (u32 corner = 0; corner < 8; ++corner)
        {
            const Vector3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
            for (u32 r = 0; r < 3; ++r)
            {
                // First of the three factors for LDraw axis r; the dot product with the corner
                // then gives that coordinate.
                const float* row = &part.rotation[3 * r];
                // Turn and scale first, shift last. For 3680 with r = 1 the row is 0, -1, 0 and
                // the shift is 8, so a corner at y = 0.32 gives 25 * -0.32 + 8 = 0, which is the
                // low side the table asks for.
                const float q =
                    UnitsPerModelUnitBrickLibraryShape * (row[0] * p.x + row[1] * p.y + row[2] * p.z) +
                    part.translation[r];
                // Low and high are gathered separately for each LDraw axis, since one corner may
                // be lowest on one axis and highest on another.
                min[r] = std::min(min[r], q);
                max[r] = std::max(max[r], q);
            }
        }
        for (u32 axis = 0; axis < 3; ++axis)
        {
            // Both ends are compared, not just the size, so a part of the right size that sits off
            // its place fails too. The slack of 1 LDU is wider than a half-unit rounding in the
            // measurements, yet well under the 4 LDU that a stud adds to a box.
            EXPECT_NEAR(min[axis], part.min[axis], 1.0f) << "low side " << axis;
            EXPECT_NEAR(max[axis], part.max[axis], 1.0f) << "high side " << axis;
        }
    }
}

TEST(BrickLibraryShapeTest, ReshapedPartsLieOnTheRealBoxes)
{
    // The size has to be taken here, where the table is still an array; inside the helper only a
    // pointer is left.
    ExpectOnTheRealBoxes(ReshapedParts, std::size(ReshapedParts));
}

TEST(BrickLibraryShapeTest, AddedPartsLieOnTheRealBoxes)
{
    // The helper's fatal assertions end the helper alone, and the two tables have a test each, so
    // a missing part in one does not hide the results of the other.
    ExpectOnTheRealBoxes(AddedParts, std::size(AddedParts));
}

// Where a ray from outside first meets a part, in our units: the features that make a part
// read as what it is (a socket, a peak, hair longer at the back). A negative distance: the
// ray meets nothing; zero: it meets the part somewhere.
struct Probe
{
    // Several rows may name the same design, one for each feature, and the rows of a design need
    // not stand together.
    u32 designID;
    // Text for the failure message only; no check depends on it.
    const char* what;
    // In model units and model axes, where y points up, unlike the LDraw coordinates of the box
    // tables. The LDraw frame plays no part in a probe.
    Vector3 origin;
    // The directions in the table have length one, the slanting ones too: 0.6 and 0.8 square to
    // 0.36 and 0.64. A new row should keep to this, so that the distance reads directly as model
    // units along the ray.
    Vector3 direction;
    // Measured from the origin, so the point met is origin + distance * direction. An origin moved
    // for convenience needs its distance changed by the same amount.
    float distance;
};

// Up and Down stand before the table because objects in one source file are initialised in the
// order of their definition, and the table's rows copy these two.
const Vector3 Up(0.0f, 1.0f, 0.0f);
const Vector3 Down(0.0f, -1.0f, 0.0f);

// Heights follow from start and distance. For 3626 a ray from y = -1 upwards meets the socket's
// ceiling after 1.8, at y = 0.8. On 41769 a ray from y = 1 downwards stops after 0.51 on a stud,
// at y = 0.49, but after 0.68 on the bare plate, at y = 0.32. Mirrored parts have mirrored rows:
// 41769 has its stud at x = 0.4 and nothing at x = -0.4, and 41770 the reverse, so swapping the
// two meshes would fail.
const Probe Probes[] = {
    {3626, "the neck socket underneath, hollow nearly up to the crown", Vector3(0.0f, -1.0f, 0.0f), Up, 1.8f},
    {3626, "the collar at the chin, narrower than the face", Vector3(0.42f, -1.0f, 0.0f), Up, 1.1414f},
    {41879, "a hollow peg over each leg", Vector3(0.4f, 2.0f, 0.2f), Down, 0.6f},
    {41879, "no peg in the middle", Vector3(0.0f, 2.0f, 0.0f), Down, 1.04f},
    {41879, "a leg hollow from below nearly up to the top", Vector3(0.4f, -1.0f, -0.1f), Up, 1.84f},
    {41879, "the hollow reaching forward into the foot", Vector3(0.4f, -1.0f, 0.2f), Up, 1.2f},
    {41879, "the toes closed under the foot", Vector3(0.4f, -1.0f, 0.3f), Up, 1.0f},
    {41879, "the leg set back above the foot", Vector3(0.4f, 0.5f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.84f},
    {3816, "the hip pin's hole in the inner side", Vector3(2.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
     1.87f},
    {3817, "the hip pin's hole in the inner side", Vector3(-2.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
     1.87f},
    {3816, "the leg hollow from below up to the knee", Vector3(0.02f, -2.0f, 0.0f), Up, 1.63f},
    {3816, "a round hole in the back into the hollow", Vector3(0.02f, -0.72f, -2.0f),
     Vector3(0.0f, 0.0f, 1.0f), 2.12f},
    {3817, "a round hole in the back into the hollow", Vector3(-0.02f, -0.72f, -2.0f),
     Vector3(0.0f, 0.0f, 1.0f), 2.12f},
    {4070, "the thick front that holds the stud, over the hollow's foot", Vector3(0.14f, -1.0f, 0.0f), Up,
     1.16f},
    {4070, "open through the stud's hole and the window at the back", Vector3(2.0f, 0.56f, 0.0f),
     Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {3834, "the crest down the back", Vector3(0.0f, 2.0f, -0.55f), Down, 1.6933f},
    {3834, "the crown flat beside the crest", Vector3(0.15f, 2.0f, 0.0f), Down, 1.6f},
    {3626, "the chin beside the socket", Vector3(0.3f, -1.0f, 0.0f), Up, 1.0f},
    {3626, "the face", Vector3(0.0f, 0.5f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.48f},
    {3901, "the fringe over the forehead", Vector3(0.0f, -1.0f, 0.57f), Up, 0.845f},
    {3901, "the hair down the back", Vector3(0.0f, -1.0f, -0.57f), Up, 0.44f},
    {3901, "the hair short over the ears", Vector3(0.57f, -1.0f, 0.0f), Up, 0.822f},
    {3901, "a sideburn before the ear", Vector3(0.5285f, -1.0f, 0.2135f), Up, 0.697f},
    {3901, "the hair down behind the ear", Vector3(0.5f, -1.0f, -0.315f), Up, 0.496f},
    {3901, "the crown narrowing to its top", Vector3(0.46f, 2.0f, 0.0f), Down, 1.765f},
    {3624, "the crown wider than the band", Vector3(0.64f, 2.0f, 0.0f), Down, 1.779f},
    {3624, "the crown's shoulder, flattening to the top", Vector3(0.56f, 2.0f, 0.0f), Down, 1.728f},
    {3624, "the peak at the front", Vector3(0.0f, 1.0f, 0.7f), Down, 1.196f},
    {3624, "nothing at the back of the peak's height", Vector3(0.5f, 1.0f, -0.55f), Down, -1.0f},
    {3624, "the crown's top reaching forward over the peak", Vector3(0.0f, 2.0f, 0.62f), Down, 1.631f},
    {3624, "the crown's top reaching back over the strap", Vector3(0.0f, 2.0f, -0.62f), Down, 1.631f},
    {4592, "the dome round beside the slot", Vector3(0.2f, 2.0f, 0.0f), Down, 1.5102f},
    {4592, "the slot's floor", Vector3(0.0f, 2.0f, 0.26f), Down, 1.68f},
    {4592, "open down through the slot into the stud's hole", Vector3(0.0f, 2.0f, 0.1f), Down, -1.0f},
    {4085, "the clip open at the front into its hole", Vector3(0.0f, 0.16f, 2.0f), Vector3(0.0f, 0.0f, -1.0f),
     1.36f},
    {4085, "the clip lying flat, as thick as the plate", Vector3(0.25f, 2.0f, 0.8f), Down, 1.68f},
    {3834, "the brim at the front", Vector3(0.0f, 1.0f, 0.75f), Down, 1.201f},
    {3834, "the rim at the side", Vector3(0.62f, 1.0f, 0.0f), Down, 1.2f},
    {56145, "a window in the dish between the spokes", Vector3(2.0f, 0.6928f, 0.4f),
     Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {56145, "a spoke across the dish", Vector3(2.0f, 0.8f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 2.0073f},
    {56145, "the dish set back towards the rim", Vector3(2.0f, 0.0f, 1.0f), Vector3(-1.0f, 0.0f, 0.0f),
     2.0933f},
    {56145, "a spoke's fin behind the dish", Vector3(-2.0f, 0.8f, 0.12f), Vector3(1.0f, 0.0f, 0.0f), 1.2199f},
    {56145, "the dish between a spoke's fins", Vector3(-2.0f, 0.8f, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
     1.8644f},
    {56145, "the collar round the axle in front", Vector3(2.0f, 0.0f, 0.5f), Vector3(-1.0f, 0.0f, 0.0f),
     1.6f},
    {56145, "a rib of the rim", Vector3(0.95f, 3.0f, 0.0f), Down, 1.48f},
    {56145, "the rim's well", Vector3(0.0f, 0.0f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.76f},
    {56145, "a rib across the well", Vector3(0.0f, 3.0f, 0.0f), Down, 1.5024f},
    {44309, "the tyre's square shoulder", Vector3(1.0214f, 3.0f, 0.0f), Down, 0.92f},
    {44309, "the tread's raised band", Vector3(0.0f, 3.0f, 0.0f), Down, 0.84f},
    {44309, "the tread's groove", Vector3(0.2f, 3.0f, 0.0f), Down, 0.92f},
    {44309, "the tyre hollow inside its tread", Vector3(), Vector3(0.0f, 1.0f, 0.0f), 2.0f},
    {55982, "the front lip's flange", Vector3(-0.66f, 3.0f, 0.0f), Down, 2.16f},
    {55982, "the vee groove", Vector3(-0.06f, 3.0f, 0.0f), Down, 2.52f},
    {55982, "the square groove", Vector3(0.32f, 3.0f, 0.0f), Down, 2.52f},
    {55982, "the back flange", Vector3(0.52f, 3.0f, 0.0f), Down, 2.16f},
    {55982, "the hub recessed in front", Vector3(-2.0f, 0.0f, 0.3f), Vector3(1.0f, 0.0f, 0.0f), 1.94f},
    {55982, "a rib on the back face", Vector3(2.0f, 0.6f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 1.3428f},
    {55982, "the back face between the ribs", Vector3(2.0f, 0.5796f, 0.1553f), Vector3(-1.0f, 0.0f, 0.0f),
     1.46f},
    {41769, "a stud at the point", Vector3(0.4f, 1.0f, 1.2f), Down, 0.51f},
    {41769, "nothing beside the point", Vector3(-0.4f, 1.0f, 1.2f), Down, -1.0f},
    {41769, "the plate at the wide end", Vector3(-0.4f, 1.0f, -1.2f), Down, 0.68f},
    {41770, "a stud at the point", Vector3(-0.4f, 1.0f, 1.2f), Down, 0.51f},
    {41770, "nothing beside the point", Vector3(0.4f, 1.0f, 1.2f), Down, -1.0f},
    {43722, "a stud at the point", Vector3(0.4f, 1.0f, 0.8f), Down, 0.51f},
    {43722, "nothing beside the point", Vector3(-0.4f, 1.0f, 0.8f), Down, -1.0f},
    {43722, "the plate at the wide end", Vector3(-0.4f, 1.0f, -0.8f), Down, 0.68f},
    {43723, "a stud at the point", Vector3(-0.4f, 1.0f, 0.8f), Down, 0.51f},
    {43723, "nothing beside the point", Vector3(0.4f, 1.0f, 0.8f), Down, -1.0f},
    {2429, "the lug out beside the pivot", Vector3(-0.65f, 1.0f, 0.8f), Down, 0.84f},
    {2429, "a stud", Vector3(0.0f, 1.0f, 0.4f), Down, 0.51f},
    {2430, "the lug over the pivot", Vector3(-0.25f, -1.0f, 0.0f), Up, 1.16f},
    {2430, "a stud", Vector3(0.4f, 1.0f, 1.2f), Down, 0.51f},
    {3830, "the lug over the pivot", Vector3(-0.25f, -1.0f, 0.0f), Up, 1.48f},
    {3831, "the lug out beside the pivot", Vector3(-0.65f, 1.0f, 0.8f), Down, 0.52f},
    {3062, "open through the middle", Vector3(0.0f, -1.0f, 0.0f), Up, -1.0f},
    {3062, "the socket's ceiling", Vector3(0.2f, -1.0f, 0.0f), Up, 1.6f},
    {3062, "the ledge over the skirt", Vector3(0.36f, -1.0f, 0.0f), Up, 1.2f},
    {4073, "the socket closed by the top", Vector3(0.0f, -1.0f, 0.0f), Up, 1.2f},
    {4073, "the solid stud", Vector3(0.0f, 1.0f, 0.0f), Down, 0.51f},
    {4589, "open through the middle", Vector3(0.0f, 1.0f, 0.0f), Down, -1.0f},
    {4589, "the socket's ceiling", Vector3(0.2f, -1.0f, 0.0f), Up, 1.24f},
    {4589, "the cone's side", Vector3(0.36f, 1.0f, 0.0f), Down, 0.61f},
    {3633, "open between the lattice's crosses", Vector3(0.0f, 0.56f, 2.0f), Vector3(0.0f, 0.0f, -1.0f),
     -1.0f},
    {3633, "where the bars cross", Vector3(-0.24f, 0.56f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 2.18f},
    {3633, "the rail", Vector3(0.0f, 0.9f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 2.16f},
    {6157, "a stud on the plate", Vector3(0.4f, 1.0f, 0.4f), Down, 0.51f},
    {6157, "the raised holder", Vector3(1.0f, 1.0f, 0.0f), Down, 0.36f},
    {6157, "the pin", Vector3(1.6f, 1.0f, 0.0f), Down, 0.4f},
    {14418, "open round the ball's middle", Vector3(0.0f, 1.0f, 1.2f), Down, -1.0f},
    {14418, "the socket's band behind the ball", Vector3(0.0f, 1.0f, 0.91f), Down, 0.586f},
    {14704, "open round the ball's middle", Vector3(0.8f, 1.0f, 0.0f), Down, -1.0f},
    {6589, "the collar behind the flange", Vector3(-0.19f, 2.0f, 0.0f), Down, 1.52f},
    {6589, "a tooth's ridge fallen at the narrow face", Vector3(0.19f, 2.0f, 0.0f), Down, 1.465f},
    {6589, "a tooth's top at the flange", Vector3(0.0f, 2.0f, 0.0f), Down, 1.36f},
    {3649, "open through a pin hole by the hub", Vector3(2.0f, -0.4f, 0.4f), Vector3(-1.0f, 0.0f, 0.0f),
     -1.0f},
    {3649, "open through a pin hole in a boss", Vector3(2.0f, 1.2f, -0.4f), Vector3(-1.0f, 0.0f, 0.0f),
     -1.0f},
    {3649, "the plate between the holes", Vector3(2.0f, 0.0f, 0.4f), Vector3(-1.0f, 0.0f, 0.0f), 1.688f},
    {3649, "the boss round a pin hole", Vector3(2.0f, 0.4f, 1.48f), Vector3(-1.0f, 0.0f, 0.0f), 1.688f},
    {3649, "the thin web", Vector3(2.0f, 0.1f, 1.5f), Vector3(-1.0f, 0.0f, 0.0f), 1.93f},
    {63141, "open under an end stud", Vector3(0.0f, -1.0f, 0.0f), Up, 0.9f},
    {63141, "the ring round the opening", Vector3(8.28f, -1.0f, 0.0f), Up, 0.74f},
    {3650, "open between a spoke and a rib", Vector3(-2.0f, 0.407f, 0.235f), Vector3(1.0f, 0.0f, 0.0f),
     -1.0f},
    {3650, "a tooth standing out round the edge", Vector3(-0.1f, 2.0f, 0.0f), Down, 0.7f},
    {3650, "the tooth chamfered at the back", Vector3(-0.23f, 2.0f, 0.0f), Down, 0.784f},
    {3650, "the hub standing out in front", Vector3(0.44f, 2.0f, 0.0f), Down, 1.65f},
    {32198, "a tooth's tip at the wide face", Vector3(0.07f, 2.0f, 0.0f), Down, 0.97f},
    {32198, "the tooth fallen at the narrow face", Vector3(-0.19f, 2.0f, 0.0f), Down, 1.23f},
    {32198, "the well in the hub's back", Vector3(1.0f, 0.32f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 0.93f},
    {3482, "the drum between the flanges", Vector3(0.0f, 2.0f, 0.0f), Down, 1.24f},
    {3482, "open through beside the hub", Vector3(2.0f, 0.0f, 0.48f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {3482, "the web over the hub, thinner than the rim", Vector3(2.0f, 0.48f, 0.0f),
     Vector3(-1.0f, 0.0f, 0.0f), 1.68f},
    {4185, "the vee round the rim", Vector3(0.0f, 2.0f, 0.0f), Down, 0.9f},
    {4185, "a window in the web", Vector3(2.0f, 0.8f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {4185, "a spoke between the windows", Vector3(2.0f, 0.6928f, 0.4f), Vector3(-1.0f, 0.0f, 0.0f), 1.882f},
    {3680, "the round well in the top", Vector3(0.0f, 1.0f, 0.0f), Down, 0.81f},
    {3680, "the square rim at a corner", Vector3(0.75f, 1.0f, 0.75f), Down, 0.68f},
    {3829, "no stud on the plate", Vector3(0.6f, 2.0f, 0.0f), Down, 1.68f},
    {3829, "the column round at the front", Vector3(0.0f, 0.6f, -2.0f), Vector3(0.0f, 0.0f, 1.0f), 2.0576f},
    {3829, "the wall behind the column", Vector3(0.32f, 0.6f, -2.0f), Vector3(0.0f, 0.0f, 1.0f), 2.24f},
    {3829, "the post's end, leaning 53 degrees to the front", Vector3(0.0f, 2.5728f, -1.5904f),
     Vector3(0.0f, -0.6f, 0.8f), 2.0f},
    {32269, "the web, thinner than the rim", Vector3(2.0f, 0.5f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 1.9f},
    {94925, "the web, thinner than the rim", Vector3(2.0f, 0.45f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 1.95f},
    {3820, "the bore open through the grip, turned from the post", Vector3(0.0f, 0.18966f, -1.20823f),
     Vector3(0.0f, -0.250383f, 0.968147f), -1.0f},
    {3820, "the grip open between its fingers, round to its back", Vector3(0.0f, -2.05209f, -0.52786f),
     Vector3(0.0f, 0.968147f, 0.250383f), 2.16f},
    {3820, "the cuff under the wrist, 6 LDU thick", Vector3(2.0f, 0.24f, -0.04f), Vector3(-1.0f, 0.0f, 0.0f),
     1.884f},
    {63868, "the clip open away from the plate", Vector3(2.0f, 0.24f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
     1.096f},
    {48729, "the clip open at the top", Vector3(0.0f, 2.0f, 0.0f), Down, 2.16f},
    {48729, "a wing spread out beside the clip", Vector3(0.4f, 2.0f, 0.0f), Down, 2.072f},
    {48729, "the bar down from the clip", Vector3(2.0f, -0.8f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 1.84f},
    {48729, "no hole across under the clip", Vector3(0.0f, -0.8f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.84f},
    {48729, "the bar's rounded end", Vector3(0.0f, -2.0f, 0.0f), Up, 0.76f},
    {731, "the spring round the rod", Vector3(0.35f, -0.5f, 0.0f), Down, 0.0f},
    {3713, "the bush's flange", Vector3(-0.35f, 2.0f, 0.0f), Down, 1.64f},
    {3713, "the slimmer body beside a rib", Vector3(0.2f, 2.0f, 0.0f), Down, 1.72f},
    {3679, "the turntable's top a solid disc underneath", Vector3(0.3f, -1.0f, 0.3f), Up, 0.84f},
    {3679, "the snap ring under the disc's middle", Vector3(0.0f, -1.0f, 0.13f), Up, 0.68f},
    {3679, "a slit in the snap ring", Vector3(0.13f, -1.0f, 0.0f), Up, 0.76f},
    {3679, "the snap ring open through its middle", Vector3(0.0f, -1.0f, 0.0f), Up, 0.84f},
    {60616, "the door's panel smooth and thin to its free edge", Vector3(2.6f, 1.0f, 2.0f),
     Vector3(0.0f, 0.0f, -1.0f), 1.92f},
    {60616, "a hinge knuckle at the foot", Vector3(0.0f, 0.1f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.85f},
    {60616, "the hinge edge thinner than its knuckles", Vector3(0.0f, 2.0f, 2.0f), Vector3(0.0f, 0.0f, -1.0f),
     1.922f},
    {60616, "the plinth under the handle", Vector3(2.0f, 2.35f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.85f},
    {60616, "the handle's stud hollow", Vector3(2.28f, 2.67f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.85f},
    {60616, "the handle's stud's wall", Vector3(2.48f, 2.67f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.69f},
    {61678, "the step at the front", Vector3(0.0f, 0.1f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.4f},
    {93606, "the step at the front", Vector3(0.0f, 0.1f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.4f},
    {11477, "the step at the front", Vector3(0.0f, 0.1f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 2.2f},
    {3001, "a brick's top, four LDraw units thick", Vector3(0.4f, -1.0f, 0.4f), Up, 1.8f},
    {3020, "a plate's top, thin enough for a stud below", Vector3(0.4f, -1.0f, 0.4f), Up, 1.22f},
    {3834, "the neck guard at the back", Vector3(0.0f, 1.0f, -1.1f), Down, 1.4293f},
    {6019, "the clip open away from the plate", Vector3(0.0f, 0.24f, 2.0f), Vector3(0.0f, 0.0f, -1.0f),
     1.52f},
    {6019, "the clip lying flat, open from above", Vector3(0.0f, 2.0f, 0.64f), Down, -1.0f},
    {6019, "the clip's ring beside the bar", Vector3(0.24f, 2.0f, 0.64f), Down, 1.44f},
    {6091, "open under the raised plate", Vector3(0.0f, 0.3f, -2.0f), Vector3(0.0f, 0.0f, 1.0f), 2.0f},
    {6091, "a stud on the raised plate", Vector3(0.0f, 2.0f, -0.4f), Down, 0.87f},
    {6091, "the block standing full height at the other end", Vector3(0.0f, 2.0f, 0.7f), Down, 1.133f},
    {6091, "the top highest in the middle", Vector3(0.0f, 2.0f, 0.02f), Down, 0.72f},
    {6180, "smooth inside the studded edges", Vector3(0.4f, 1.0f, 0.4f), Down, 0.68f},
    {6180, "a stud on the long edge", Vector3(1.2f, 1.0f, 0.4f), Down, 0.51f},
    {6180, "a stud in the middle of a short end", Vector3(-0.4f, 1.0f, 2.0f), Down, 0.51f},
    {6180, "a stud in the middle of the other short end", Vector3(0.4f, 1.0f, -2.0f), Down, 0.51f},
    {3839, "a bar across one end", Vector3(1.04f, 2.0f, -0.8f), Down, 1.76f},
    {3839, "a bar across the other end", Vector3(-1.04f, 2.0f, 0.0f), Down, 1.76f},
    {3839, "no bar along the long side", Vector3(0.0f, 2.0f, -1.04f), Down, -1.0f},
    {4871, "a stud recessed in the open middle", Vector3(0.4f, 2.0f, 0.4f), Down, 1.51f},
    {4871, "a stud on an end", Vector3(-0.4f, 2.0f, 1.2f), Down, 0.87f},
    {4871, "open above the middle, across", Vector3(2.0f, 0.7f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {6180, "smooth along the other long edge", Vector3(-1.2f, 1.0f, 0.4f), Down, 0.68f},
    {3814, "hollow underneath", Vector3(0.0f, -1.0f, 0.0f), Up, 1.92f},
    {3814, "as wide as the real torso at the waist", Vector3(2.0f, 0.06f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f),
     1.24f},
    {3814, "as deep as the real torso", Vector3(0.0f, 0.6f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.6f},
    {60115, "open between the two upper ribs", Vector3(0.3f, 1.62f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), -1.0f},
    {60115, "the middle rib", Vector3(0.3f, 1.42f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.75f},
    {60115, "open below the lowest rib", Vector3(0.3f, 0.88f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), -1.0f},
    {60115, "the spine below the ribs", Vector3(0.0f, 0.88f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.83f},
    {60115, "open between the leg plates", Vector3(0.0f, 0.4f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), -1.0f},
    {41879, "a slit between the legs", Vector3(0.0f, 0.3f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), -1.0f},
    {41879, "a leg beside the slit", Vector3(0.2f, 0.3f, 2.0f), Vector3(0.0f, 0.0f, -1.0f), 1.6f},
    {73590, "the hose as thin as the real one", Vector3(3.44f, 1.0f, 0.0f), Down, 0.84f},
    {73590, "the end piece as thick as the real one", Vector3(0.5f, 1.0f, 0.0f), Down, 0.68f},
    {30165, "a stud on the crest", Vector3(0.4f, 2.0f, 0.0f), Down, 0.87f},
    {30165, "the barrel falling away behind the crest", Vector3(0.4f, 2.0f, -0.6f), Down, 1.311f},
    {30165, "the barrel falling away before the crest", Vector3(-0.4f, 2.0f, 0.6f), Down, 1.311f},
    {93273, "the hump highest in the middle", Vector3(0.0f, 2.0f, 0.0f), Down, 1.36f},
    // Curved slopes: a lip 4 LDraw units high under an elliptic top, and an underside stepped
    // up a plate under each higher stretch, hollow a stud deep (the low ones) or under the
    // whole curve (the brick-high ones).
    {11477, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 2.257f},
    {15068, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 2.257f},
    {50950, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.851f},
    {61678, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.475f},
    {93606, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.475f},
    {93273, "the top just above the lip", Vector3(0.0f, 0.2f, 3.0f), Vector3(0.0f, 0.0f, -1.0f), 1.457f},
    {11477, "open under the raised back", Vector3(2.0f, 0.1f, -0.4f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {15068, "open under the raised back", Vector3(2.0f, 0.1f, -0.4f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {50950, "open under the raised back", Vector3(2.0f, 0.1f, -0.8f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {61678, "open under the raised back", Vector3(2.0f, 0.1f, -0.4f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {61678, "open under the back raised twice", Vector3(2.0f, 0.45f, -1.2f), Vector3(-1.0f, 0.0f, 0.0f),
     -1.0f},
    {93606, "open under the back raised twice", Vector3(2.0f, 0.45f, -1.2f), Vector3(-1.0f, 0.0f, 0.0f),
     -1.0f},
    {93273, "open under the raised middle", Vector3(2.0f, 0.1f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), -1.0f},
    {11477, "hollow a stud deep at the front", Vector3(0.0f, -1.0f, 0.4f), Up, 1.18f},
    {11477, "hollow a stud deep over the raised back", Vector3(0.0f, -1.0f, -0.4f), Up, 1.5f},
    {15068, "a pin between the front studs", Vector3(0.0f, -1.0f, 0.4f), Up, 1.0f},
    {93273, "hollow a stud deep over the raised middle", Vector3(0.0f, -1.0f, -0.4f), Up, 1.5f},
    {61678, "hollow under the curve at the front", Vector3(0.0f, -1.0f, 0.4f), Up, 1.561f},
    {61678, "hollow over the back raised twice", Vector3(0.0f, -1.0f, -1.2f), Up, 1.848f},
    {93606, "a tube under the front", Vector3(0.28f, -1.0f, 0.8f), Up, 1.0f},
    {3815, "no peg in the middle of the waist", Vector3(0.0f, 1.0f, 0.0f), Down, 1.0f},
    {3815, "a hollow peg over each leg", Vector3(0.4f, 1.0f, 0.2f), Down, 0.56f},
    {3815, "the underside arched over the leg", Vector3(0.55f, -1.0f, 0.0f), Up, 0.88f},
    {3815, "the underside low at the back", Vector3(0.55f, -1.0f, -0.35f), Up, 0.76f},
    {3815, "the crotch round underneath", Vector3(0.0f, -2.0f, 0.25f), Up, 1.261f},
    {3937, "the lip low at the front", Vector3(-0.36f, 2.0f, 0.0f), Down, 1.84f},
    {3937, "the floor under the fin", Vector3(0.2f, 2.0f, 0.2f), Down, 1.68f},
    {3937, "the post the fin straddles", Vector3(0.0f, 2.0f, 0.0f), Down, 1.36f},
    {3937, "the cheek round at the front", Vector3(-0.25f, 2.0f, 0.72f), Down, 1.2403f},
    {3937, "the slot over the pin", Vector3(0.0f, 2.0f, 0.72f), Down, 1.3f},
    {3938, "the fin under the plate", Vector3(0.0f, -1.0f, 0.3f), Up, 0.76f},
    {3938, "open beside the fin", Vector3(0.16f, -1.0f, 0.3f), Up, 1.32f},
    {3938, "the fin's notch over the post", Vector3(0.0f, -1.0f, 0.0f), Up, 1.08f},
    {3938, "a tab round underneath", Vector3(0.192f, -1.0f, 0.58f), Up, 0.856f},
    {3938, "a pin out into the cheek", Vector3(0.0f, -1.0f, 0.72f), Up, 0.84f},
};

TEST(BrickLibraryShapeTest, PartsHaveTheirFeatures)
{
    // Probes are independent of each other, and their order matters only for which failures are
    // seen before a missing design ends the test.
    for (const Probe& probe : Probes)
    {
        // Number and description together name the row, which matters because a design can have
        // many probes and the distance alone would not tell which one failed.
        SCOPED_TRACE(testing::Message() << probe.designID << ": " << probe.what);
        const BrickDesign* design = LibraryCatalog().Find(probe.designID);
        // Fatal, since the mesh is read next. Unlike a missed ray, a design absent from the
        // catalogue ends the whole test, and the probes below it are not tried.
        ASSERT_NE(design, nullptr);
        // Yields an optional: empty when the ray meets nothing, otherwise a hit with its distance.
        // Both outcomes can be the expected one, so it is not dereferenced until the sign of the
        // probe's distance has been looked at.
        const auto hit = BrickMeshTest::CastRay(design->mesh, probe.origin, probe.direction);
        // Negative distances must be dealt with before the check for an empty result, because here
        // the empty result is the success. The middle of 3062 is such a case: the ray from below
        // has to pass through the whole part.
        if (probe.distance < 0.0f)
        {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        // A surface was expected but none was met. The failure is recorded by hand and the loop
        // goes on, so one missing feature does not hide the others, and the empty optional is
        // never dereferenced.
        if (!hit.has_value())
        {
            ADD_FAILURE() << "the ray meets nothing";
            continue;
        }
        // With a distance of zero the hit itself was the whole question, as for the spring of 731,
        // where the ray may meet a coil at any height.
        if (probe.distance > 0.0f)
        {
            // 0.02 model units is half an LDU, tighter than the box test. It has to stay below the
            // steps that the probes tell apart: the crest of 3834 is met at 1.6933 and the crown
            // beside it at 1.6, only 0.0933 apart.
            EXPECT_NEAR(hit->distance, probe.distance, 0.02f);
        }
    }
}

// The worm's thread is right-handed, as the real one: along the axis (+x) its crest turns
// from +y towards +z, so the crest's angle less the turns its run along the axis makes is
// the same everywhere, and not so for a thread wound the other way.
TEST(BrickLibraryShapeTest, WormThreadIsRightHanded)
{
    const BrickDesign* worm = LibraryCatalog().Find(4716);
    ASSERT_NE(worm, nullptr);
    // Advance of the thread in one turn along the axis: about 0.314 model units, or 7.85 LDU.
    // Dividing by it makes one pitch of run equal one full turn of angle.
    const float pitch = 0.1f * std::numbers::pi_v<float>;
    // Sums of unit vectors, x and y parts, one for each way of winding. Vectors that point the
    // same way add up to a long sum, and vectors spread round the circle cancel.
    float right[2] = {};
    float left[2] = {};
    u32 crest = 0;
    for (const BrickMeshVertex& vertex : worm->mesh.GetVertices())
    {
        const Vector3& p = vertex.position;
        // Keeps only vertices on the crest. The worm's box reaches 12.7 LDU from the axis, which
        // is 0.508 model units, so a limit of 0.5 takes in just the outermost rim; flanks and core
        // would blur the angle.
        if (std::hypot(p.y, p.z) < 0.5f)
            continue;
        // Counts the vectors added, which is also the greatest length either sum can reach.
        ++crest;
        // Angle about the x axis: 0 at +y and a quarter turn at +z. The order of the arguments
        // sets this direction, and swapping them would turn a right-handed thread into a
        // left-handed one for the test.
        const float angle = std::atan2(p.z, p.y);
        // The turn that the thread should have made by this x. A quarter of the pitch, x = 0.0785,
        // gives about 1.57, a quarter turn.
        const float run = 2.0f * std::numbers::pi_v<float> * p.x / pitch;
        // Take one vertex at +y with x = 0 and one at +z a quarter pitch on. The differences are 0
        // and 0, so the right sum grows to (2, 0); the sums of angle and run are 0 and half a
        // turn, so the left vectors cancel. Cosine and sine repeat with each turn, so the angles
        // need no wrapping first.
        right[0] += std::cos(angle - run);
        right[1] += std::sin(angle - run);
        left[0] += std::cos(angle + run);
        left[1] += std::sin(angle + run);
    }
    // Guards the divisions below against zero and makes sure the averages rest on enough vertices
    // to mean something. It also catches a mesh whose rim has shrunk inside the limit of 0.5.
    ASSERT_GT(crest, 100u);
    // Length of the mean vector, between 0 and 1. It would be 1 if the crest were a single line; a
    // crest of some width spreads its vertices to either side, so the limit is lower.
    EXPECT_GT(std::hypot(right[0], right[1]) / crest, 0.6f);
    // The opposite winding must not fit as well. Without this second limit, vertices bunched at a
    // few places could score high for both directions and the test would say nothing about the
    // hand.
    EXPECT_LT(std::hypot(left[0], left[1]) / crest, 0.3f);
}

// The worm's crest lies where the real one's does, not a few LDU along the axis: measured
// on the real part, the crest's angle about the axis (from +y towards +z) less the turn its
// run along the axis makes is three eighths of a turn back from +y.
TEST(BrickLibraryShapeTest, WormThreadLiesWhereTheRealOnesDoes)
{
    const BrickDesign* worm = LibraryCatalog().Find(4716);
    // Fatal because the vertices are read through this pointer in the loop.
    ASSERT_NE(worm, nullptr);
    // Has to be the same pitch as in the test for the winding: a slightly wrong one would make the
    // phase drift along the worm, and the mean direction would no longer stand for the whole
    // crest.
    const float pitch = 0.1f * std::numbers::pi_v<float>;
    // Only the right-handed phase is summed here. The winding is settled by the other test, and
    // for a thread wound the other way this mean would have no clear direction.
    float sum[2] = {};
    for (const BrickMeshVertex& vertex : worm->mesh.GetVertices())
    {
        const Vector3& p = vertex.position;
        // The same rim as in the test for the winding, so both tests judge the same vertices.
        if (std::hypot(p.y, p.z) < 0.5f)
            continue;
        // Angle at which the crest would cross x = 0. For an ideal helix it is the same number at
        // each crest vertex, apart from whole turns.
        const float phase = std::atan2(p.z, p.y) - 2.0f * std::numbers::pi_v<float> * p.x / pitch;
        sum[0] += std::cos(phase);
        sum[1] += std::sin(phase);
    }
    // Direction of the summed vectors, used as the mean angle. Averaging the angles themselves
    // would fail at the wrap: 179 and -179 degrees average to 0, while their vectors point to 180.
    // With no crest vertex at all the sums stay zero and atan2 gives 0, which is 2.36 radians from
    // the expected value, so the test still fails.
    const float measured = std::atan2(sum[1], sum[0]);
    // Minus 135 degrees: at x = 0 the crest lies where y and z are both negative. The difference
    // is then folded with std::remainder into half a turn either way, so two nearly equal
    // directions on opposite sides of the wrap count as close.
    const float real = -0.75f * std::numbers::pi_v<float>;
    // A quarter radian is a third of an LDU along the axis.
    EXPECT_NEAR(std::remainder(measured - real, 2.0f * std::numbers::pi_v<float>), 0.0f, 0.25f);
}

// Points of our designs that the LDraw frames the library writes must lay on the real
// parts' features (LDraw units): studs, pivots, the fence's rail, the eyes.
TEST(BrickLibraryShapeTest, LDrawFramesPutFeaturesWhereTheRealPartsHaveThem)
{
    // Each row pairs one point in both coordinate systems. For the rail of 3633 the measured frame
    // negates x and y, keeps z and shifts y by 24: (0, 0.9, -0.28) becomes (0, -22.5 + 24, -7),
    // which is (0, 1.5, -7). Points off the centre are the telling ones, since a symmetric box
    // cannot show whether a part was laid down the wrong way round.
    const struct
    {
        // Some designs here, such as 6265 and 30375, are in neither box table, so these points are
        // the only check in this test suite of their written frames.
        u32 designID;
        const char* what;
        // In model units with y up. It is written down by hand and not read from the mesh, so this
        // test judges the frame alone; whether the mesh has a feature there is a question for the
        // probes.
        Vector3 ours;
        // The same point in LDraw units with y down, in the real part's own frame.
        Vector3 real;
    } features[] = {
        {3633, "the rail", Vector3(0.0f, 0.9f, -0.28f), Vector3(0.0f, 1.5f, -7.0f)},
        {43722, "the stud at the point", Vector3(0.4f, 0.32f, 0.8f), Vector3(10.0f, 0.0f, -20.0f)},
        {41769, "the stud at the point", Vector3(0.4f, 0.32f, 1.2f), Vector3(10.0f, 0.0f, -30.0f)},
        {41770, "the stud at the point", Vector3(-0.4f, 0.32f, 1.2f), Vector3(-10.0f, 0.0f, -30.0f)},
        {2429, "the far stud", Vector3(0.0f, 0.32f, -0.4f), Vector3(-30.0f, 0.0f, 10.0f)},
        {2429, "the pivot", Vector3(-0.4f, 0.16f, 0.8f), Vector3(0.0f, 4.0f, 0.0f)},
        {2430, "the near stud", Vector3(0.4f, 0.32f, 0.4f), Vector3(10.0f, 0.0f, 10.0f)},
        {3831, "the pivot", Vector3(-0.4f, 0.48f, 0.8f), Vector3(0.0f, 12.0f, 0.0f)},
        {6157, "a stud", Vector3(0.4f, 0.32f, 0.4f), Vector3(10.0f, 8.0f, -10.0f)},
        {3839, "the far end of a bar", Vector3(1.04f, 0.08f, -1.2f), Vector3(-26.0f, 6.0f, -30.0f)},
        {4871, "a stud in the open middle", Vector3(0.4f, 0.32f, 0.4f), Vector3(10.0f, 16.0f, -10.0f)},
        {4871, "a stud on an end", Vector3(0.4f, 0.96f, 1.2f), Vector3(10.0f, 0.0f, -30.0f)},
        {30165, "a stud on the crest", Vector3(0.4f, 0.96f, 0.0f), Vector3(10.0f, 0.0f, 0.0f)},
        {6180, "a stud on a short end", Vector3(-0.4f, 0.32f, 2.0f), Vector3(50.0f, 0.0f, -10.0f)},
        {6180, "a stud on the long edge", Vector3(1.2f, 0.32f, 0.4f), Vector3(10.0f, 0.0f, 30.0f)},
        {3814, "the neck's foot", Vector3(0.0f, 1.28f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {3814, "the waist's front corner", Vector3(0.76f, 0.0f, 0.4f), Vector3(19.0f, 32.0f, -10.0f)},
        {6265, "the grip's centre", Vector3(0.0f, -1.2f, 0.0f), Vector3(0.0f, 0.0f, -30.0f)},
        {6265, "the shoulder ring's axis, along the post", Vector3(0.2f, 0.0f, 0.0f),
         Vector3(0.0f, -5.0f, 0.0f)},
        {6266, "the sole", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 28.0f, 0.0f)},
        {6266, "the clip round the leg post", Vector3(0.0f, 1.12f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {6266, "the toes", Vector3(0.0f, 0.0f, 0.4f), Vector3(0.0f, 28.0f, -10.0f)},
        {30376, "the soles", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 8.0f, 0.0f)},
        {30376, "the clip round the hip pin", Vector3(0.0f, 1.84f, 0.0f), Vector3(0.0f, -38.0f, 0.0f)},
        {30375, "the hip pin", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {30375, "the shoulder pin's end", Vector3(0.8f, 1.28f, 0.0f), Vector3(20.0f, -32.0f, 0.0f)},
        {30375, "the stud on the back", Vector3(0.0f, 0.7f, -0.44f), Vector3(0.0f, -17.5f, 11.0f)},
        {60115, "a leg post", Vector3(0.4f, 0.248f, 0.0f), Vector3(10.0f, 44.8f, 0.0f)},
        {4255, "the eye at the top", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)},
        {4255, "the eye's hole, across z as the rod's", Vector3(0.4f, 0.0f, 0.0f),
         Vector3(0.0f, 0.0f, 10.0f)},
        {731, "the eye's hole, across z", Vector3(0.4f, 0.0f, 0.0f), Vector3(0.0f, 55.0f, 10.0f)},
        {3815, "the top of a peg", Vector3(0.4f, 0.44f, 0.0f), Vector3(10.0f, -11.0f, 0.0f)},
        {3937, "the pivot", Vector3(0.0f, 0.56f, 0.0f), Vector3(0.0f, 10.0f, 0.0f)},
        {3938, "the pivot", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 10.0f, 0.0f)},
        {3938, "a stud", Vector3(0.0f, 0.4f, 0.4f), Vector3(10.0f, 0.0f, 0.0f)},
        {3680, "the well's floor", Vector3(0.0f, 0.19f, 0.0f), Vector3(0.0f, 4.0f, 0.0f)},
        {3482, "the hub's end", Vector3(0.4f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 10.0f)},
        {4185, "the hub's end", Vector3(0.2f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f)},
        {3650, "the disc's front face", Vector3(0.0f, 0.8f, 0.0f), Vector3(0.0f, -20.0f, 0.0f)},
        {60483, "the axle hole", Vector3(0.0f, 0.4f, -0.4f), Vector3(0.0f, 0.0f, 0.0f)},
        {60483, "the pin hole", Vector3(0.0f, 0.4f, 0.4f), Vector3(0.0f, 0.0f, 20.0f)},
    };
    // Rows for one design work together: a single point leaves the turn about it open, while the
    // far stud and the pivot of 2429 between them fix both place and direction.
    for (const auto& feature : features)
    {
        SCOPED_TRACE(testing::Message() << feature.designID << ": " << feature.what);
        const LDrawFrames::Frame* part = LDrawFrames::Find(feature.designID);
        // Ends the test on the first design without a frame, since the rows after this line read
        // through the pointer.
        ASSERT_NE(part, nullptr);
        // Copied into arrays so that the components can be indexed in step with the three factors
        // of a rotation row.
        const float ours[3] = {feature.ours.x, feature.ours.y, feature.ours.z};
        const float real[3] = {feature.real.x, feature.real.y, feature.real.z};
        for (u32 r = 0; r < 3; ++r)
        {
            // The written frame stores its rotation as signed bytes, row by row. They become
            // floats in the products, so there is no integer overflow or rounding.
            const s8* row = &part->rotation[3 * r];
            // The same mapping as in the box test, but with the written frame in place of the
            // measured one. For the pivot of 3937 at y = 0.56, a row of 0, -1, 0 and a shift of 24
            // give -14 + 24 = 10.
            const float q = UnitsPerModelUnitBrickLibraryShape *
                                (row[0] * ours[0] + row[1] * ours[1] + row[2] * ours[2]) +
                            part->translation[r];
            // One LDU is small beside the distances at stake: a frame off by half a stud pitch
            // would miss by 10, and one turned the wrong way round puts the stud at the point of
            // 43722 40 LDU away along z.
            EXPECT_NEAR(q, real[r], 1.0f) << "axis " << r;
        }
    }
}

} // namespace

namespace {

// A 1x1 plate connects without collision on every stud of every part, and under every place
// of a receiving grid where a stud goes in: no part's own volumes reach over its studs or
// into the room under it.
TEST(BrickLibraryPlateFitTest, OneByOnePlateFitsOnEveryStudAndUnderEveryTube)
{
    GeneratedLibrary& library = GeneratedLibrary::Get();
    // Checked before the first primitive is asked for, because the remaining steps all draw on the
    // loaded library.
    ASSERT_TRUE(library.loaded);
    // The 1x1 plate that is tried everywhere. It is itself in the catalogue, so it may also come
    // up as the part below.
    const Primitive& plate = library.GetPrimitive(3024);
    // The plate's two faces, as indexes into its connection fields: the studs on top go up into a
    // part's underside, the tubes below go down over a part's studs.
    const u32 plateTop = FindField(plate, ConnectionFieldKind::Planar, PlanarFieldType::KnobArray);
    const u32 plateBottom = FindField(plate, ConnectionFieldKind::Planar, PlanarFieldType::TubeArray);
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        // Designs that list bones are skipped, as the code below looks at the fields of bone 0
        // alone.
        if (!design.bones.IsEmpty())
            continue;
        SCOPED_TRACE(design.designID);
        const Primitive& part = library.GetPrimitive(design.designID);
        // The index of a field in this list is what PlacementOnField is given later, so the loop
        // counts instead of walking the elements.
        const auto& fields = part.GetBone(0).connectionFields;
        for (u32 index = 0; index < fields.GetSize(); ++index)
        {
            // The list can hold fields of other kinds, for which the cast gives null; only planar
            // grids have places to step through.
            const auto* grid = dynamic_cast<const ConnectionFieldPlanar*>(fields[index].Get());
            if (grid == nullptr)
                continue;
            const u32 type = grid->GetType();
            // Two field types count as studs and two as receiving places. Other planar types are
            // passed over, since neither face of the plate is meant for them.
            const bool studs =
                type == PlanarFieldType::KnobArray || type == PlanarFieldType::KinetraKnobArray;
            const bool tubes = type == PlanarFieldType::TubeArray || type == PlanarFieldType::Tube;
            if (!studs && !tubes)
                continue;
            // Position and turn of the grid within the part, needed to express a step along the
            // grid in the part's own axes.
            const Matrix3D& frame = grid->GetTransformation();
            // Places lie two grid nodes apart. A grid 5 nodes wide gives x = 0 and 2, so two
            // places, and a width of 3 gives one. Writing x + 1 < width, and not x < width - 1,
            // matters because the numbers are unsigned: a width of 0 would wrap round to a huge
            // limit.
            for (u32 z = 0; z + 1 < grid->GetHeight(); z += 2)
                for (u32 x = 0; x + 1 < grid->GetWidth(); x += 2)
                {
                    // Puts the plate on the grid's first place, using the face that mates with it:
                    // its tubes on studs, its studs under tubes. The offset to the wanted place is
                    // added afterwards.
                    Matrix3D placement = PlacementOnField(part, Matrix3D(), index, plate,
                                                          studs ? plateBottom : plateTop, 0.0f);
                    // A node step is 0.4, so x = 2 moves the plate 0.8, one stud along.
                    // Subtracting the transformed origin takes the grid's own translation out
                    // again and leaves only the turned offset; without that the translation,
                    // already part of the placement, would be counted twice.
                    placement.GetTranslation() +=
                        Vector3(0.4f * x, 0.0f, 0.4f * z) * frame - Vector3() * frame;
                    // Halving the node numbers turns them into places counted from 0, so node 2 is
                    // reported as 1.
                    SCOPED_TRACE(testing::Message()
                                 << (studs ? "on the stud " : "under the place ") << x / 2 << ", " << z / 2);
                    // Declared inside the loop, so a place starts from false and cannot inherit
                    // the answer of the place before.
                    bool blocked = false;
                    // At least one connection must come out, otherwise a plate floating clear of
                    // the part would pass the two collision checks without proving anything.
                    EXPECT_FALSE(Connections(part, Matrix3D(), plate, placement, &blocked).empty());
                    // Blocked is judged apart from the list of connections, so a place that
                    // connects but is reported as obstructed fails as well.
                    EXPECT_FALSE(blocked);
                    // Asks about the volumes directly, without going through the connections.
                    // These checks do not stop the test, so one run reports the places that fail
                    // across the whole catalogue.
                    EXPECT_FALSE(VolumesOverlap(part, Matrix3D(), plate, placement));
                }
        }
    }
}

} // namespace
