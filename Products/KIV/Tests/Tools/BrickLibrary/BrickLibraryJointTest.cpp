#include "GeneratedLibrary.h"

#include "BrickLibrary/LDrawFrames.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionResult.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

constexpr float HalfTurn = std::numbers::pi_v<float>;
constexpr float PlateHeight = 0.32f;

class BrickLibraryJointTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(library.loaded); }

    const Primitive& Part(u32 designID) { return library.GetPrimitive(designID); }

    // The result of the one pair of fields of the kind that interacts; None when none does.
    u32 PairResult(u32 designA, const Matrix3D& placementA, u32 designB, const Matrix3D& placementB, u32 kind)
    {
        u32 result = ConnectionResult::None;
        u32 pairs = 0;
        for (const FieldPairResult& pair :
             TestFieldPairs(Part(designA), placementA, Part(designB), placementB))
        {
            if (pair.kind != kind)
                continue;
            ++pairs;
            result = pair.result;
        }
        EXPECT_LE(pairs, 1u);
        return result;
    }

    GeneratedLibrary& library = GeneratedLibrary::Get();
};

struct HingePair
{
    u32 base;
    u32 top;
    u32 baseType;
    u32 topType;
    float minimum;
    float maximum;
};

// Every hinge and swivel, turned through its range by its fields alone: connected and
// clear of collision at the limits and between them, blocked past them.
TEST_F(BrickLibraryJointTest, HingesAndSwivelsTurnToTheirLimitsWithoutCollision)
{
    const HingePair hinges[] = {
        {2429, 2430, 2, 3, 0.05f - HalfTurn, 0.0f},          // swivel plates, turning outwards
        {3831, 3830, 6, 7, 0.05f - HalfTurn, 0.0f},          // swivel bricks, turning outwards
        {3937, 3938, 4, 5, -HalfTurn / 2, HalfTurn / 2},     // hinge brick
        {4275, 4276, 10, 11, -HalfTurn / 2, HalfTurn / 2},   // hinge plates with fingers
        {3680, 3679, 8, 9, -HalfTurn, HalfTurn},             // turntable
        {4592, 4593, 12, 13, -HalfTurn / 4, HalfTurn / 4},   // lever
        {3829, 3828, 16, 17, -HalfTurn, HalfTurn},           // steering wheel on its column
        {60596, 60616, 18, 19, -HalfTurn / 2, HalfTurn / 2}, // door in its frame
    };
    for (const HingePair& hinge : hinges)
    {
        SCOPED_TRACE(hinge.base);
        const Primitive& base = Part(hinge.base);
        const Primitive& top = Part(hinge.top);
        const u32 baseField = FindField(base, ConnectionFieldKind::Hinge, hinge.baseType);
        const u32 topField = FindField(top, ConnectionFieldKind::Hinge, hinge.topType);
        // The finger plates meet end to end: the second is turned round.
        const bool flipped = hinge.base == 4275;
        for (int step = 0; step <= 8; ++step)
        {
            const float angle = hinge.minimum + (hinge.maximum - hinge.minimum) * step / 8.0f;
            SCOPED_TRACE(angle);
            const Matrix3D placement =
                PlacementOnField(base, Matrix3D(), baseField, top, topField, angle, flipped);
            EXPECT_EQ(PairResult(hinge.base, Matrix3D(), hinge.top, placement, ConnectionFieldKind::Hinge),
                      ConnectionResult::Free);
            EXPECT_FALSE(VolumesOverlap(base, Matrix3D(), top, placement));
        }
        if (hinge.maximum - hinge.minimum >= 2.0f * HalfTurn - 0.01f)
            continue;
        for (const float beyond : {hinge.minimum - 0.2f, hinge.maximum + 0.2f})
        {
            SCOPED_TRACE(beyond);
            const Matrix3D placement =
                PlacementOnField(base, Matrix3D(), baseField, top, topField, beyond, flipped);
            EXPECT_EQ(PairResult(hinge.base, Matrix3D(), hinge.top, placement, ConnectionFieldKind::Hinge),
                      ConnectionResult::Blocked);
        }
    }
}

// The door shut stands in its frame's opening, above the sill and under the lintel, from
// beside one post to beside the other.
TEST_F(BrickLibraryJointTest, ShutDoorFillsItsFrame)
{
    const Primitive& frame = Part(60596);
    const Primitive& door = Part(60616);
    const Matrix3D shut =
        PlacementOnField(frame, Matrix3D(), FindField(frame, ConnectionFieldKind::Hinge, 18), door,
                         FindField(door, ConnectionFieldKind::Hinge, 19), 0.0f);
    for (const Vector3& corner : {Vector3(0.0f, 0.0f, 0.0f), Vector3(2.68f, 5.34f, 0.0f)})
    {
        const Vector3 inFrame = corner * shut;
        EXPECT_NEAR(inFrame.x, 0.0f, 0.01f);
        EXPECT_GE(inFrame.y, PlateHeight - 0.01f);
        EXPECT_LE(inFrame.y, 5.76f);
        EXPECT_GT(inFrame.z, -1.48f);
        EXPECT_LT(inFrame.z, 1.48f);
    }
}

// A point of our design in its LDraw part's frame (LDraw units): q = R (25 p) + t.
Vector3 InLDrawFrame(u32 designID, const Vector3& point)
{
    const LDrawFrames::Frame* frame = LDrawFrames::Find(designID);
    if (frame == nullptr)
        return Vector3(1e9f, 1e9f, 1e9f);
    const float p[3] = {25.0f * point.x, 25.0f * point.y, 25.0f * point.z};
    float q[3] = {};
    for (u32 r = 0; r < 3; ++r)
        q[r] = frame->rotation[3 * r] * p[0] + frame->rotation[3 * r + 1] * p[1] +
               frame->rotation[3 * r + 2] * p[2] + frame->translation[r];
    return Vector3(q[0], q[1], q[2]);
}

// The turntable's top turns in the base's well, as in the real assembly, whose two parts
// share one origin: the top's LDraw origin, placed on the base's hinge at any turn, is the
// base's.
TEST_F(BrickLibraryJointTest, TurntableTopSharesTheBasesLDrawOrigin)
{
    const Primitive& base = Part(3680);
    const Primitive& top = Part(3679);
    const LDrawFrames::Frame* topFrame = LDrawFrames::Find(3679);
    ASSERT_NE(topFrame, nullptr);
    // Where the top's LDraw origin lies in our design: p = R^T (-t) / 25.
    Vector3 origin;
    for (u32 c = 0; c < 3; ++c)
    {
        float along = 0.0f;
        for (u32 r = 0; r < 3; ++r)
            along -= topFrame->rotation[3 * r + c] * topFrame->translation[r];
        (c == 0 ? origin.x : c == 1 ? origin.y : origin.z) = along / 25.0f;
    }
    for (const float angle : {0.0f, 1.0f, HalfTurn})
    {
        SCOPED_TRACE(angle);
        const Matrix3D placement =
            PlacementOnField(base, Matrix3D(), FindField(base, ConnectionFieldKind::Hinge, 8), top,
                             FindField(top, ConnectionFieldKind::Hinge, 9), angle);
        const Vector3 inBase = InLDrawFrame(3680, origin * placement);
        EXPECT_NEAR(inBase.x, 0.0f, 0.5f);
        EXPECT_NEAR(inBase.y, 0.0f, 0.5f);
        EXPECT_NEAR(inBase.z, 0.0f, 0.5f);
    }
}

// With the swivel straight, a 1x2 plate over the joint holds on one stud of each half.
TEST_F(BrickLibraryJointTest, PlateBridgesTheSwivelHalves)
{
    const Primitive& base = Part(2429);
    const Primitive& top = Part(2430);
    const Matrix3D straight =
        PlacementOnField(base, Matrix3D(), FindField(base, ConnectionFieldKind::Hinge, 2), top,
                         FindField(top, ConnectionFieldKind::Hinge, 3), 0.0f);
    const Matrix3D plate = PlacedAt(Vector3(0.0f, 0.32f, 0.8f));
    for (const auto& [half, placement] : {std::pair{2429u, Matrix3D()}, std::pair{2430u, straight}})
    {
        SCOPED_TRACE(half);
        bool blocked = false;
        const auto connected = Connections(Part(half), placement, Part(3023), plate, &blocked);
        EXPECT_FALSE(blocked);
        ASSERT_EQ(connected.size(), 1u);
        EXPECT_EQ(connected[0].matchCount, 1u);
        EXPECT_FALSE(VolumesOverlap(Part(half), placement, Part(3023), plate));
    }
    // The four studs keep the regular pitch: a 1x4 plate fits over all of them.
    bool blocked = false;
    const Matrix3D longPlate = PlacedAt(Vector3(0.0f, 0.32f, 0.8f));
    EXPECT_EQ(Connections(base, Matrix3D(), Part(3710), longPlate, &blocked).size(), 1u);
    EXPECT_FALSE(blocked);
    EXPECT_EQ(Connections(top, straight, Part(3710), longPlate, &blocked).size(), 1u);
    EXPECT_FALSE(blocked);
}

// Gears sit fast on axles, and two gears a pitch apart mesh without their volumes meeting.
TEST_F(BrickLibraryJointTest, GearsSitOnAxles)
{
    for (const u32 gear : {3647u, 3648u, 3649u})
    {
        SCOPED_TRACE(gear);
        for (const float turn : {0.0f, HalfTurn / 2})
        {
            const Matrix3D axle = TurnedAboutX(turn, Vector3(0.4f, 0.0f, 0.0f));
            bool blocked = false;
            const auto connected = Connections(Part(gear), Matrix3D(), Part(3706), axle, &blocked);
            EXPECT_FALSE(blocked);
            ASSERT_EQ(connected.size(), 1u);
            EXPECT_EQ(connected[0].result, ConnectionResult::Rigid);
            EXPECT_FALSE(VolumesOverlap(Part(gear), Matrix3D(), Part(3706), axle));
        }
        bool blocked = false;
        Connections(Part(gear), Matrix3D(), Part(3706), TurnedAboutX(HalfTurn / 4, Vector3()), &blocked);
        EXPECT_TRUE(blocked);
    }
    // An 8 and a 24 tooth gear on axles 1.6 apart, a 24 and a 40 tooth 3.2 apart.
    EXPECT_FALSE(VolumesOverlap(Part(3647), Matrix3D(), Part(3648), PlacedAt(Vector3(0.0f, 0.0f, 1.6f))));
    EXPECT_FALSE(VolumesOverlap(Part(3648), Matrix3D(), Part(3649), PlacedAt(Vector3(0.0f, 0.0f, 3.2f))));
    EXPECT_TRUE(VolumesOverlap(Part(3648), Matrix3D(), Part(3649), PlacedAt(Vector3(0.0f, 0.0f, 2.4f))));
}

// A tyre holds on its wheel at any turn about the axle, and only on its own wheel.
TEST_F(BrickLibraryJointTest, TyreHoldsOnItsWheel)
{
    const struct
    {
        u32 wheel;
        u32 tyre;
    } pairs[] = {{56145, 44309}, {4624, 3641}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair.tyre);
        for (const float turn : {0.0f, 0.3f, HalfTurn})
        {
            const Matrix3D tyre = TurnedAboutX(turn, Vector3());
            EXPECT_EQ(PairResult(pair.wheel, Matrix3D(), pair.tyre, tyre, ConnectionFieldKind::Fixed),
                      ConnectionResult::Rigid);
            EXPECT_FALSE(VolumesOverlap(Part(pair.wheel), Matrix3D(), Part(pair.tyre), tyre));
        }
        EXPECT_EQ(PairResult(pair.wheel, Matrix3D(), pair.tyre, PlacedAt(Vector3(0.2f, 0.0f, 0.0f)),
                             ConnectionFieldKind::Fixed),
                  ConnectionResult::None);
    }
    EXPECT_NE(PairResult(56145, Matrix3D(), 3641, Matrix3D(), ConnectionFieldKind::Fixed),
              ConnectionResult::Rigid);
}

TEST_F(BrickLibraryJointTest, BallSitsInSocket)
{
    // The ball stands off the long side of 14417; the sockets of 14418 (end) and 14704
    // (side) face it from +x.
    const Matrix3D endSocket = PlacedAt(Vector3(0.8f + 1.2f, 0.0f, 0.0f), -HalfTurn / 2);
    const Matrix3D sideSocket = PlacedAt(Vector3(0.8f + 0.8f, 0.0f, 0.0f), HalfTurn);
    for (const auto& [socket, placement] : {std::pair{14418u, endSocket}, std::pair{14704u, sideSocket}})
    {
        SCOPED_TRACE(socket);
        EXPECT_EQ(PairResult(14417, Matrix3D(), socket, placement, ConnectionFieldKind::Ball),
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(14417), Matrix3D(), Part(socket), placement));
        Matrix3D off = placement;
        off.GetTranslation() += Vector3(0.1f, 0.0f, 0.0f);
        EXPECT_EQ(PairResult(14417, Matrix3D(), socket, off, ConnectionFieldKind::Ball),
                  ConnectionResult::None);
    }
    // The socket's own volume stops a ball pushed into the back of the cup.
    Matrix3D deep = sideSocket;
    deep.GetTranslation() += Vector3(-0.12f, 0.0f, 0.0f);
    EXPECT_TRUE(VolumesOverlap(Part(14417), Matrix3D(), Part(14704), deep));
    // Two balls do not connect.
    EXPECT_EQ(PairResult(14417, Matrix3D(), 14417, PlacedAt(Vector3(1.68f, 0.0f, 0.0f), HalfTurn),
                         ConnectionFieldKind::Ball),
              ConnectionResult::None);
}

// A brick with a groove beside a rail plate slides along the rail's lip.
TEST_F(BrickLibraryJointTest, GroovedBrickSlidesAlongTheRail)
{
    for (const u32 rail : {4510u, 32028u})
    {
        SCOPED_TRACE(rail);
        for (const float z : {0.0f, 0.4f, -0.8f})
        {
            const Matrix3D brick = PlacedAt(Vector3(0.8f, 0.0f, z));
            EXPECT_TRUE(ConnectionResult::IsConnected(
                PairResult(rail, Matrix3D(), 2653, brick, ConnectionFieldKind::Rail)));
            EXPECT_FALSE(VolumesOverlap(Part(rail), Matrix3D(), Part(2653), brick));
        }
        EXPECT_EQ(PairResult(rail, Matrix3D(), 2653, PlacedAt(Vector3(0.8f, 0.0f, 8.0f)),
                             ConnectionFieldKind::Rail),
                  ConnectionResult::None);
        EXPECT_EQ(PairResult(rail, Matrix3D(), 2653, PlacedAt(Vector3(1.0f, 0.0f, 0.0f)),
                             ConnectionFieldKind::Rail),
                  ConnectionResult::None);
    }
}

// The shock absorber's rod slides in its cylinder between 4.0 and 5.2 hole to hole.
TEST_F(BrickLibraryJointTest, ShockAbsorberRodSlidesInItsCylinder)
{
    for (const float length : {4.0f, 4.8f, 5.2f})
    {
        SCOPED_TRACE(length);
        const Matrix3D rod = PlacedAt(Vector3(0.0f, length, 0.0f));
        EXPECT_EQ(PairResult(4255, Matrix3D(), 731, rod, ConnectionFieldKind::Slider),
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(4255), Matrix3D(), Part(731), rod));
    }
    EXPECT_FALSE(ConnectionResult::IsConnected(
        PairResult(4255, Matrix3D(), 731, PlacedAt(Vector3(0.0f, 5.6f, 0.0f)), ConnectionFieldKind::Slider)));
    EXPECT_FALSE(ConnectionResult::IsConnected(
        PairResult(4255, Matrix3D(), 731, PlacedAt(Vector3(0.0f, 3.6f, 0.0f)), ConnectionFieldKind::Slider)));
    EXPECT_EQ(PairResult(4255, Matrix3D(), 731, PlacedAt(Vector3(0.0f, 4.8f, 0.0f), HalfTurn / 2),
                         ConnectionFieldKind::Slider),
              ConnectionResult::Blocked);
}

// A bar held in a clip turns and slides in it; both upright clips hold it.
TEST_F(BrickLibraryJointTest, ClipsHoldBars)
{
    // The vertical clip lies flat: it holds an upright bar in its hole, slid either way.
    for (const float slide : {0.0f, 0.8f, -0.96f})
    {
        Matrix3D bar;
        bar.SetRotationZ(HalfTurn / 2);
        bar.SetTranslation(Vector3(0.0f, 0.16f + slide, 0.8f));
        EXPECT_EQ(PairResult(4085, Matrix3D(), 87994, bar, ConnectionFieldKind::Axle),
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(4085), Matrix3D(), Part(87994), bar));
    }
    EXPECT_FALSE(ConnectionResult::IsConnected(PairResult(
        4085, Matrix3D(), 87994, TurnedAboutX(0.0f, Vector3(0.0f, 0.16f, 0.8f)), ConnectionFieldKind::Axle)));
    Matrix3D upright;
    upright.SetRotationZ(HalfTurn / 2);
    upright.SetTranslation(Vector3(0.0f, 0.24f, 0.72f));
    EXPECT_EQ(PairResult(61252, Matrix3D(), 87994, upright, ConnectionFieldKind::Axle),
              ConnectionResult::Free);
    // The handles of plates are bars: the vertical clip, turned on its side so that its hole
    // runs along the handle, holds each between its arms, the plates clear of each other.
    Matrix3D clipUnderSideHandle;
    clipUnderSideHandle.SetRotationZ(-HalfTurn / 2);
    clipUnderSideHandle.SetTranslation(Vector3(0.0f, 0.16f, -0.88f - 0.8f));
    const Matrix3D clipAtEndHandle = TurnedAboutX(HalfTurn / 2, Vector3(1.28f, 0.16f + 0.8f, 0.0f));
    for (const auto& [plate, clip] :
         {std::pair{2540u, clipUnderSideHandle}, std::pair{48336u, clipUnderSideHandle},
          std::pair{60478u, clipAtEndHandle}})
    {
        SCOPED_TRACE(plate);
        EXPECT_EQ(PairResult(plate, Matrix3D(), 4085, clip, ConnectionFieldKind::Axle),
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(plate), Matrix3D(), Part(4085), clip));
    }
    // The horizontal clip off a 1x1 plate, a C lying flat, holds an upright bar either way
    // up, slid; a bar lying along x it does not take.
    for (const float slide : {0.0f, 0.4f})
        for (const float tip : {HalfTurn / 2, -HalfTurn / 2})
        {
            Matrix3D bar;
            bar.SetRotationZ(tip);
            bar.SetTranslation(Vector3(0.0f, 0.24f + slide, 0.64f));
            EXPECT_EQ(PairResult(6019, Matrix3D(), 87994, bar, ConnectionFieldKind::Axle),
                      ConnectionResult::Free);
            EXPECT_FALSE(VolumesOverlap(Part(6019), Matrix3D(), Part(87994), bar));
        }
    EXPECT_FALSE(ConnectionResult::IsConnected(PairResult(6019, Matrix3D(), 87994,
                                                          TurnedAboutX(0.0f, Vector3(0.0f, 0.24f, 0.64f)),
                                                          ConnectionFieldKind::Axle)));
    // A bar is no axle: it does not hold in an axle hole.
    EXPECT_FALSE(ConnectionResult::IsConnected(
        PairResult(3713, Matrix3D(), 87994, Matrix3D(), ConnectionFieldKind::Axle)));
}

// The pane stands in its frame, behind its middle; the parts with studs on their side take a plate there.
TEST_F(BrickLibraryJointTest, GlassAndSidewaysStudsConnect)
{
    const Matrix3D glass = PlacedAt(Vector3(-0.22f, 0.3f, 0.0f));
    EXPECT_EQ(PairResult(60592, Matrix3D(), 60601, glass, ConnectionFieldKind::Fixed),
              ConnectionResult::Rigid);
    EXPECT_FALSE(VolumesOverlap(Part(60592), Matrix3D(), Part(60601), glass));
    // A 1x1 plate on the side stud: its underside faces -x, at the brick's face; the
    // headlight brick's face is set back half a plate.
    const auto sidewaysAt = [](float face) {
        Matrix3D placement;
        placement.SetRotationZ(-HalfTurn / 2);
        placement.SetTranslation(Vector3(face, 0.56f, 0.0f));
        return placement;
    };
    const Matrix3D sideways = sidewaysAt(0.4f);
    for (const auto& [brick, face] : {std::pair{87087u, 0.4f}, std::pair{4070u, 0.24f}})
    {
        SCOPED_TRACE(brick);
        const Matrix3D onFace = sidewaysAt(face);
        bool blocked = false;
        EXPECT_EQ(Connections(Part(brick), Matrix3D(), Part(3024), onFace, &blocked).size(), 1u);
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(VolumesOverlap(Part(brick), Matrix3D(), Part(3024), onFace));
    }
    // The brick with studs on four sides takes a plate on each side.
    for (int side = 0; side < 4; ++side)
    {
        SCOPED_TRACE(side);
        Matrix3D around;
        around.SetRotationY(HalfTurn / 2 * static_cast<float>(side));
        const Matrix3D plate = around * sideways;
        bool blocked = false;
        EXPECT_EQ(Connections(Part(4733), Matrix3D(), Part(3024), plate, &blocked).size(), 1u);
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(VolumesOverlap(Part(4733), Matrix3D(), Part(3024), plate));
    }
}

} // namespace

namespace {

// A plate sits on a wheel holder (whose one-pin kind hangs below its plate; the wide one's
// pins stand out from holders either side of its studs), and a small wheel turns on each of
// its pins, every part clear of the others.
TEST_F(BrickLibraryJointTest, WheelsTurnOnWheelHoldersUnderAPlate)
{
    const struct
    {
        u32 holder;
        float pinY;
        float wheelX;
        std::vector<float> sides;
        bool studded;
    } holders[] = {{4600, 0.08f, 1.08f, {-1.0f, 1.0f}, true},
                   {4488, -0.16f, 1.08f, {1.0f}, true},
                   {6157, 0.44f, 1.6f, {-1.0f, 1.0f}, true}};
    const Matrix3D holderPlace;
    for (const auto& holder : holders)
    {
        SCOPED_TRACE(holder.holder);
        const Matrix3D plate =
            PlacedAt(Vector3(0.0f, holder.studded ? PlateHeight : 2.0f * PlateHeight, 0.0f));
        bool blocked = false;
        EXPECT_EQ(Connections(Part(holder.holder), holderPlace, Part(3022), plate, &blocked).empty(),
                  !holder.studded);
        EXPECT_FALSE(blocked);
        EXPECT_FALSE(VolumesOverlap(Part(3022), plate, Part(holder.holder), holderPlace));
        for (const float side : holder.sides)
            for (const float turn : {0.0f, 1.0f, HalfTurn})
            {
                const Matrix3D wheel = TurnedAboutX(turn, Vector3(side * holder.wheelX, holder.pinY, 0.0f));
                EXPECT_EQ(PairResult(holder.holder, holderPlace, 4624, wheel, ConnectionFieldKind::Axle),
                          ConnectionResult::Free)
                    << "side " << side << " turn " << turn;
                EXPECT_FALSE(VolumesOverlap(Part(holder.holder), holderPlace, Part(4624), wheel));
                EXPECT_FALSE(VolumesOverlap(Part(3022), plate, Part(4624), wheel));
            }
        // Off the pin the wheel holds nothing.
        EXPECT_EQ(PairResult(holder.holder, holderPlace, 4624,
                             PlacedAt(Vector3(holder.wheelX, holder.pinY + 0.4f, 0.0f)),
                             ConnectionFieldKind::Axle),
                  ConnectionResult::None);
    }
}

} // namespace

namespace {

// Two bevel gears on crossed axles, each a stud from where the axles would meet, its narrow
// face towards it: each holds fast on its axle and neither meets the other or the other's
// axle. Closer in, the gears collide.
TEST_F(BrickLibraryJointTest, BevelGearPairMeshesOnCrossedAxles)
{
    const float quarter = HalfTurn / 2;
    const auto gearAlongX = [](float distance) { return PlacedAt(Vector3(-distance, 0.0f, 0.0f)); };
    // Turned so that the gear's own +x runs along +z.
    const auto gearAlongZ = [&](float distance) {
        return PlacedAt(Vector3(0.0f, 0.0f, -distance), -quarter);
    };
    // Six-stud axles that end at the gears' narrow faces.
    const Matrix3D axleAlongX = PlacedAt(Vector3(-3.0f, 0.0f, 0.0f));
    const Matrix3D axleAlongZ = PlacedAt(Vector3(0.0f, 0.0f, -3.0f), -quarter);
    const Matrix3D gearX = gearAlongX(0.8f);
    const Matrix3D gearZ = gearAlongZ(0.8f);
    for (const auto& [gear, axle] : {std::pair{gearX, axleAlongX}, std::pair{gearZ, axleAlongZ}})
    {
        bool blocked = false;
        const auto connected = Connections(Part(6589), gear, Part(3706), axle, &blocked);
        EXPECT_FALSE(blocked);
        ASSERT_EQ(connected.size(), 1u);
        EXPECT_EQ(connected[0].result, ConnectionResult::Rigid);
    }
    EXPECT_FALSE(VolumesOverlap(Part(6589), gearX, Part(6589), gearZ));
    EXPECT_FALSE(VolumesOverlap(Part(6589), gearX, Part(3706), axleAlongZ));
    EXPECT_FALSE(VolumesOverlap(Part(6589), gearZ, Part(3706), axleAlongX));
    EXPECT_TRUE(VolumesOverlap(Part(6589), gearAlongX(0.4f), Part(6589), gearAlongZ(0.4f)));
}

} // namespace
