#include "GeneratedLibrary.h"

#include "BrickLibrary/FlexibleFamilies.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

class BrickLibraryConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(library.loaded); }

    const Primitive& Part(u32 designID) { return library.GetPrimitive(designID); }

    // The one connection between the parts, of the given kind; fails when there is not
    // exactly one connected pair or when any pair blocks.
    FieldPairResult OnlyConnection(u32 designA, const Matrix3D& placementA, u32 designB,
                                   const Matrix3D& placementB, u32 kind)
    {
        bool blocked = false;
        const auto connected = Connections(Part(designA), placementA, Part(designB), placementB, &blocked);
        EXPECT_FALSE(blocked);
        EXPECT_EQ(connected.size(), 1u);
        if (connected.empty())
            return {0, 0, 0, ConnectionResult::None, 0};
        EXPECT_EQ(connected[0].kind, kind);
        return connected[0];
    }

    // Whether any field pair of the parts connects without any pair blocking.
    bool Connects(u32 designA, const Matrix3D& placementA, u32 designB, const Matrix3D& placementB)
    {
        bool blocked = false;
        const auto connected = Connections(Part(designA), placementA, Part(designB), placementB, &blocked);
        return !blocked && !connected.empty();
    }

    GeneratedLibrary& library = GeneratedLibrary::Get();
};

TEST_F(BrickLibraryConnectionTest, BrickOnBrickHoldsByEightStuds)
{
    const FieldPairResult pair = OnlyConnection(3001, Matrix3D(), 3001, PlacedAt(Vector3(0.0f, 0.96f, 0.0f)),
                                                ConnectionFieldKind::Planar);
    EXPECT_EQ(pair.result, ConnectionResult::Rigid);
    EXPECT_EQ(pair.matchCount, 8u);
    // Half a stud off the lattice the studs land on walls.
    bool blocked = false;
    Connections(Part(3001), Matrix3D(), Part(3001), PlacedAt(Vector3(0.4f, 0.96f, 0.0f)), &blocked);
    EXPECT_TRUE(blocked);
}

// A 1x2 plate fits a 2x4 brick wherever both its studs find studs, either way round.
TEST_F(BrickLibraryConnectionTest, PlateSitsOnBrickAtEveryLegalOffset)
{
    u32 placements = 0;
    for (u32 quarter = 0; quarter < 2; ++quarter)
    {
        for (int ix = -4; ix <= 4; ++ix)
        {
            for (int iz = -6; iz <= 6; ++iz)
            {
                const Vector3 position(0.4f * ix, 0.96f, 0.4f * iz);
                const Matrix3D placement = PlacedAt(position, quarter * Pi * 0.5f);
                bool blocked = false;
                const auto connected = Connections(Part(3001), Matrix3D(), Part(3023), placement, &blocked);
                // Both studs on the brick: the plate's centre on a stud line across, between
                // two studs along.
                const bool alongZ = quarter == 0;
                const int across = alongZ ? ix : iz;
                const int along = alongZ ? iz : ix;
                const int acrossLimit = alongZ ? 1 : 3;
                const int alongLimit = alongZ ? 2 : 0;
                const bool legal = (across % 2 != 0) && std::abs(across) <= acrossLimit && along % 2 == 0 &&
                                   std::abs(along) <= alongLimit;
                SCOPED_TRACE(testing::Message() << "quarter " << quarter << " at " << ix << ", " << iz);
                if (legal)
                {
                    ++placements;
                    EXPECT_FALSE(blocked);
                    ASSERT_EQ(connected.size(), 1u);
                    EXPECT_EQ(connected[0].result, ConnectionResult::Rigid);
                    EXPECT_EQ(connected[0].matchCount, 2u);
                }
                else if (!connected.empty())
                {
                    // Only a plate hanging over the edge by one stud still holds, by one stud.
                    EXPECT_FALSE(blocked);
                    EXPECT_EQ(connected[0].matchCount, 1u);
                }
            }
        }
    }
    EXPECT_EQ(placements, 10u);
}

// An axle through a beam's hole turns and slides in it.
TEST_F(BrickLibraryConnectionTest, AxleTurnsAndSlidesInAPinHole)
{
    const float holeZ = 0.8f;
    for (const float turn : {0.0f, 0.5f, 2.0f})
    {
        for (const float slide : {0.0f, 0.8f, -1.6f})
        {
            const FieldPairResult pair =
                OnlyConnection(32316, Matrix3D(), 3706, TurnedAboutX(turn, Vector3(slide, 0.4f, holeZ)),
                               ConnectionFieldKind::Axle);
            EXPECT_EQ(pair.result, ConnectionResult::Free);
        }
    }
    EXPECT_FALSE(Connects(32316, Matrix3D(), 3706, PlacedAt(Vector3(0.0f, 0.5f, holeZ))));
    EXPECT_FALSE(Connects(32316, Matrix3D(), 3706, PlacedAt(Vector3(0.0f, 0.4f, 0.4f))));
}

// An axle in an axle hole holds fast: round bricks, bushes and wheels turn with it.
TEST_F(BrickLibraryConnectionTest, AxleHolesGripAxles)
{
    Matrix3D upright;
    upright.SetRotationZ(Pi * 0.5f);
    upright.SetTranslation(Vector3(0.0f, 0.48f, 0.0f));
    EXPECT_EQ(OnlyConnection(3941, Matrix3D(), 3706, upright, ConnectionFieldKind::Axle).result,
              ConnectionResult::Rigid);
    for (u32 holder : {3713u, 32123u, 3482u, 56145u})
    {
        SCOPED_TRACE(holder);
        EXPECT_EQ(OnlyConnection(holder, Matrix3D(), 3706, PlacedAt(Vector3(0.8f, 0.0f, 0.0f)),
                                 ConnectionFieldKind::Axle)
                      .result,
                  ConnectionResult::Rigid);
        // An axle turned by 45 degrees does not fit the cross.
        bool blocked = false;
        Connections(Part(holder), Matrix3D(), Part(3706), TurnedAboutX(Pi * 0.25f, Vector3()), &blocked);
        EXPECT_TRUE(blocked);
        // Nor does a round pin.
        blocked = false;
        Connections(Part(holder), Matrix3D(), Part(3673), Matrix3D(), &blocked);
        EXPECT_TRUE(blocked);
    }
}

// An axle pushed into the end of each arm of an angle connector, along the arm, holds fast;
// an axle along the arm but beside it does not connect.
TEST_F(BrickLibraryConnectionTest, AxlesHoldInEveryArmOfTheAngleConnectors)
{
    const struct
    {
        u32 designID;
        std::vector<float> arms;
    } connectors[] = {{32013, {0.0f}},         {32034, {0.0f, 180.0f}}, {32016, {0.0f, 157.5f}},
                      {32192, {0.0f, 135.0f}}, {32015, {0.0f, 112.5f}}, {32014, {0.0f, 90.0f}}};
    for (const auto& connector : connectors)
    {
        for (const float degrees : connector.arms)
        {
            SCOPED_TRACE(testing::Message() << connector.designID << " arm at " << degrees);
            const float angle = degrees * Pi / 180.0f;
            const Vector3 along(0.0f, std::sin(angle), std::cos(angle));
            // The axle 2L lies along x about its middle: spun about its own axis so that its
            // cross stays square to the hole's, turned onto the arm, half of it in the hole.
            Matrix3D spin;
            spin.SetRotationX(-angle);
            Matrix3D onto;
            onto.SetRotation(Vector3(0.0f, -along.z, along.y), Pi * 0.5f);
            Matrix3D axle = onto * spin;
            axle.SetTranslation(along * 1.2f);
            EXPECT_EQ(
                OnlyConnection(connector.designID, Matrix3D(), 3704, axle, ConnectionFieldKind::Axle).result,
                ConnectionResult::Rigid);
            axle.SetTranslation(along * 1.2f + Vector3(0.8f, 0.0f, 0.0f));
            EXPECT_FALSE(Connects(connector.designID, Matrix3D(), 3704, axle));
        }
    }
}

// A pin through two beams side by side makes a hinge: the second beam turns about it.
TEST_F(BrickLibraryConnectionTest, PinJoinsTwoBeamsAsAHinge)
{
    const Matrix3D pin = PlacedAt(Vector3(0.4f, 0.4f, 0.8f));
    const Vector3 axisPoint(0.0f, 0.4f, 0.8f);
    for (const float turn : {0.0f, 0.7f, 2.5f})
    {
        // The second beam beside the first, turned about the pin's axis.
        Matrix3D toAxis;
        toAxis.SetTranslation(-axisPoint);
        Matrix3D back;
        back.SetTranslation(axisPoint + Vector3(0.8f, 0.0f, 0.0f));
        const Matrix3D second = back * TurnedAboutX(turn, Vector3()) * toAxis;
        EXPECT_EQ(OnlyConnection(32316, Matrix3D(), 3673, pin, ConnectionFieldKind::Axle).result,
                  ConnectionResult::Free);
        EXPECT_EQ(OnlyConnection(32316, second, 3673, pin, ConnectionFieldKind::Axle).result,
                  ConnectionResult::Free);
    }
}

// The wire plug's sockets are blind, in a solid body: they take the cable's ends, which
// reach half a stud in, and no pin, which would reach through the body.
TEST_F(BrickLibraryConnectionTest, WirePlugTakesItsCableAndNoPin)
{
    const u32 plug = FlexibleFamilies::WirePlug;
    const float socketY = 0.32f;
    for (int step = -4; step <= 4; ++step)
    {
        SCOPED_TRACE(step);
        const Vector3 position(0.4f * step, socketY, 0.0f);
        for (const u32 pin : {3673u, 32556u})
        {
            EXPECT_FALSE(Connects(plug, Matrix3D(), pin, PlacedAt(position))) << pin;
            EXPECT_FALSE(Connects(plug, Matrix3D(), pin, PlacedAt(position, Pi))) << pin;
        }
    }
    const Matrix3D cable = PlacedAt(Vector3(0.4f, socketY, 0.0f));
    EXPECT_TRUE(Connects(plug, Matrix3D(), FlexibleFamilies::WireCable, cable));
    EXPECT_FALSE(VolumesOverlap(Part(plug), Matrix3D(), Part(FlexibleFamilies::WireCable), cable));
    const Matrix3D cableEnd =
        PlacedAt(Vector3(-0.8f - FlexibleFamilies::WireCableLength + 0.4f, socketY, 0.0f));
    EXPECT_TRUE(Connects(plug, Matrix3D(), FlexibleFamilies::WireCable, cableEnd));
}

// The figure: legs on hips, hips under the torso, head on the neck, arms on the shoulders,
// and the figure standing on two studs.
TEST_F(BrickLibraryConnectionTest, FigurePartsFitTogether)
{
    const Matrix3D torso = PlacedAt(Vector3(0.0f, 1.6f, 0.0f));
    EXPECT_EQ(OnlyConnection(3814, torso, 3815, torso, ConnectionFieldKind::Fixed).result,
              ConnectionResult::Rigid);
    EXPECT_EQ(
        OnlyConnection(3815, torso, 3816, PlacedAt(Vector3(0.42f, 1.12f, 0.0f)), ConnectionFieldKind::Fixed)
            .result,
        ConnectionResult::Rigid);
    EXPECT_EQ(OnlyConnection(3626, PlacedAt(Vector3(0.0f, 2.88f, 0.0f), 0.5f), 3814, torso,
                             ConnectionFieldKind::Fixed)
                  .result,
              ConnectionResult::Rigid);
    // The arms hang from the torso's arm holes, whose axes rise a little outwards.
    const auto shoulder = [](float x, float degrees) {
        Matrix3D placement;
        placement.SetRotation(Vector3(0.0f, 0.0f, 1.0f), degrees * Pi / 180.0f);
        placement.SetTranslation(Vector3(x, 2.52f, 0.0f));
        return placement;
    };
    EXPECT_EQ(
        OnlyConnection(3814, torso, 3819, shoulder(0.62208f, 9.782f), ConnectionFieldKind::Hinge).result,
        ConnectionResult::Free);
    EXPECT_EQ(
        OnlyConnection(3814, torso, 3818, shoulder(-0.62208f, -9.782f), ConnectionFieldKind::Hinge).result,
        ConnectionResult::Free);
    // The hand sits at the wrist, below and in front of the shoulder, its pin up the sleeve.
    const Matrix3D wrist = TurnedAboutX(-Pi / 4, Vector3(-0.2f, -0.9116f, 0.6364f));
    EXPECT_EQ(OnlyConnection(3818, Matrix3D(), 3820, wrist, ConnectionFieldKind::Fixed).result,
              ConnectionResult::Rigid);
    EXPECT_EQ(OnlyConnection(41879, Matrix3D(), 3814, PlacedAt(Vector3(0.0f, 0.9588f, 0.0f)),
                             ConnectionFieldKind::Fixed)
                  .result,
              ConnectionResult::Rigid);
    // A leg's foot on a plate's stud turns on that one stud.
    EXPECT_EQ(OnlyConnection(3023, Matrix3D(), 3816, PlacedAt(Vector3(-0.02f, 0.32f + 1.12f, 0.4f)),
                             ConnectionFieldKind::Planar)
                  .result,
              ConnectionResult::Free);
}

// A hand holds a bar in its grip as the real one does, along the bore, which is turned 75.5
// degrees from the post: through the grip's centre (LDraw's (0, -0.8229, -9.8948) in the
// hand's part) and slid either way along the bore the bar turns and slides in it, clear of
// the hand; a bar along the post or across the grip does not go in.
TEST_F(BrickLibraryConnectionTest, HandHoldsABarAlongItsTurnedBore)
{
    const Vector3 gripCentre(0.0f, -0.115792f, -0.027084f);
    const Vector3 bore(0.0f, -0.250383f, 0.968147f);
    // The bar lies along x: turned onto the direction, its middle at the point.
    const auto barAlong = [](const Vector3& direction, const Vector3& middle) {
        const Vector3 alongX(1.0f, 0.0f, 0.0f);
        Vector3 turnAxis = Cross(alongX, direction);
        Matrix3D placement;
        if (turnAxis.GetLength() > 1e-6f)
            placement.SetRotation(turnAxis.Normalize(), std::acos(Dot(alongX, direction)));
        placement.SetTranslation(middle);
        return placement;
    };
    for (const float slide : {0.0f, 0.6f, -0.6f})
    {
        SCOPED_TRACE(slide);
        const Matrix3D bar = barAlong(bore, gripCentre + bore * slide);
        EXPECT_EQ(OnlyConnection(3820, Matrix3D(), 87994, bar, ConnectionFieldKind::Axle).result,
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(3820), Matrix3D(), Part(87994), bar));
    }
    EXPECT_FALSE(Connects(3820, Matrix3D(), 87994, barAlong(Vector3(0.0f, 1.0f, 0.0f), gripCentre)));
    EXPECT_FALSE(Connects(3820, Matrix3D(), 87994, barAlong(Vector3(1.0f, 0.0f, 0.0f), gripCentre)));
}

// The skeleton's spine reaches up into the head and its shoulder rods into the arms'
// shoulders: neither holds nor blocks anything, so the head and arms go on as on any torso.
TEST_F(BrickLibraryConnectionTest, SkeletonTakesAHeadAndArms)
{
    const Matrix3D head = PlacedAt(Vector3(0.0f, 1.76f, 0.0f));
    EXPECT_EQ(OnlyConnection(60115, Matrix3D(), 3626, head, ConnectionFieldKind::Fixed).result,
              ConnectionResult::Rigid);
    EXPECT_FALSE(VolumesOverlap(Part(60115), Matrix3D(), Part(3626), head));
    for (const auto& [arm, x] : {std::pair{3818u, -0.7f}, std::pair{3819u, 0.7f}})
    {
        SCOPED_TRACE(arm);
        const Matrix3D shoulder = PlacedAt(Vector3(x, 1.91f, 0.0f));
        EXPECT_EQ(OnlyConnection(60115, Matrix3D(), arm, shoulder, ConnectionFieldKind::Hinge).result,
                  ConnectionResult::Free);
        EXPECT_FALSE(VolumesOverlap(Part(60115), Matrix3D(), Part(arm), shoulder));
        EXPECT_FALSE(VolumesOverlap(Part(3626), head, Part(arm), shoulder));
    }
}

// Skeleton and robot figures put together on their torsos the way building instructions find
// them: the skeleton's two legs swinging on its leg posts and the robot's legs of one piece
// on its hip pin (second-kind neighbours), an arm of the first kind on one
// shoulder and a body part on the other (the same arm turned half round), the head on the
// neck or on the robot's neck piece. Every joint holds, and no two parts collide.
TEST_F(BrickLibraryConnectionTest, SkeletonAndRobotFiguresAssembleWithoutCollision)
{
    struct Joint
    {
        u32 a;
        u32 b;
        u32 kind;
        u32 result;
    };
    const struct
    {
        const char* figure;
        std::vector<std::pair<u32, Matrix3D>> parts;
        std::vector<Joint> joints;
    } figures[] = {
        {"skeleton",
         {{60115, Matrix3D()},
          {6266, PlacedAt(Vector3(0.4f, 0.248f - 1.12f, 0.0f))},
          {6266, PlacedAt(Vector3(-0.4f, 0.248f - 1.12f, 0.0f))},
          {30529, PlacedAt(Vector3(0.7f, 1.91f, 0.0f))},
          {6265, PlacedAt(Vector3(-0.7f, 1.91f, 0.0f), Pi)},
          {3626, PlacedAt(Vector3(0.0f, 1.76f, 0.0f))}},
         {{0, 1, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 2, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 3, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 4, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 5, ConnectionFieldKind::Fixed, ConnectionResult::Rigid}}},
        {"robot",
         {{30375, Matrix3D()},
          {30376, PlacedAt(Vector3(0.0f, -1.84f, 0.0f))},
          {6265, PlacedAt(Vector3(0.7f, 1.28f, 0.0f))},
          {30529, PlacedAt(Vector3(-0.7f, 1.28f, 0.0f), Pi)},
          {30377, PlacedAt(Vector3(0.0f, 1.52f, 0.0f))},
          {3626, PlacedAt(Vector3(0.0f, 1.92f, 0.0f))}},
         {{0, 1, ConnectionFieldKind::Fixed, ConnectionResult::Rigid},
          {0, 2, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 3, ConnectionFieldKind::Hinge, ConnectionResult::Free},
          {0, 4, ConnectionFieldKind::Fixed, ConnectionResult::Rigid},
          {4, 5, ConnectionFieldKind::Fixed, ConnectionResult::Rigid}}},
    };
    for (const auto& figure : figures)
    {
        SCOPED_TRACE(figure.figure);
        for (const Joint& joint : figure.joints)
        {
            const auto& [a, placementA] = figure.parts[joint.a];
            const auto& [b, placementB] = figure.parts[joint.b];
            SCOPED_TRACE(testing::Message() << a << " and " << b);
            EXPECT_EQ(OnlyConnection(a, placementA, b, placementB, joint.kind).result, joint.result);
        }
        for (size_t i = 0; i < figure.parts.size(); ++i)
            for (size_t j = i + 1; j < figure.parts.size(); ++j)
                EXPECT_FALSE(VolumesOverlap(Part(figure.parts[i].first), figure.parts[i].second,
                                            Part(figure.parts[j].first), figure.parts[j].second))
                    << figure.parts[i].first << " and " << figure.parts[j].first;
    }
}

// The robot's torso has a stud on its back: a 1x1 plate goes onto it with its top facing
// backwards and holds, free to turn about the one stud, clear of the torso; half a stud
// aside it finds nothing to hold.
TEST_F(BrickLibraryConnectionTest, PlateGoesOntoTheRobotTorsosBackStud)
{
    const Vector3 studBase(0.0f, 0.7f, -0.28f);
    const Matrix3D onTheStud = TurnedAboutX(-Pi * 0.5f, studBase);
    const FieldPairResult pair =
        OnlyConnection(30375, Matrix3D(), 3024, onTheStud, ConnectionFieldKind::Planar);
    EXPECT_EQ(pair.result, ConnectionResult::Free);
    EXPECT_EQ(pair.matchCount, 1u);
    EXPECT_FALSE(VolumesOverlap(Part(30375), Matrix3D(), Part(3024), onTheStud));
    for (const Vector3& aside : {Vector3(0.4f, 0.0f, 0.0f), Vector3(0.0f, 0.4f, 0.0f)})
    {
        SCOPED_TRACE(testing::Message() << aside.x << ", " << aside.y);
        EXPECT_FALSE(Connects(30375, Matrix3D(), 3024, TurnedAboutX(-Pi * 0.5f, studBase + aside)));
    }
}

// Hair, a cap and a helmet each sit on the head's stud of a whole figure, clear of the head
// and the torso; off the stud they hold nothing.
TEST_F(BrickLibraryConnectionTest, FigureWearsHairCapAndHelmet)
{
    const Matrix3D torso = PlacedAt(Vector3(0.0f, 1.6f, 0.0f));
    const Matrix3D head = PlacedAt(Vector3(0.0f, 2.88f, 0.0f));
    const Matrix3D onTheStud = PlacedAt(Vector3(0.0f, 2.88f + 0.96f, 0.0f));
    for (const u32 headwear : {3901u, 3624u, 3834u})
    {
        SCOPED_TRACE(headwear);
        bool blocked = false;
        const auto connected = Connections(Part(3626), head, Part(headwear), onTheStud, &blocked);
        EXPECT_FALSE(blocked);
        ASSERT_EQ(connected.size(), 1u);
        EXPECT_NE(connected[0].result, ConnectionResult::None);
        EXPECT_FALSE(VolumesOverlap(Part(3626), head, Part(headwear), onTheStud));
        EXPECT_FALSE(VolumesOverlap(Part(3814), torso, Part(headwear), onTheStud));
        EXPECT_TRUE(Connections(Part(3626), head, Part(headwear),
                                PlacedAt(Vector3(0.4f, 2.88f + 0.96f, 0.0f)), &blocked)
                        .empty());
    }
}

// The figure parts that the connectivity model watches carry their fields where it looks.
TEST_F(BrickLibraryConnectionTest, FigureFieldsSitAtTheWatchedHeights)
{
    auto heightsOf = [&](u32 designID, u32 kind, u32 type) {
        std::vector<float> heights;
        for (const RefPointer<ConnectionField>& field : Part(designID).GetBone(0).connectionFields)
            if (field->GetKind() == kind && field->GetType() == type)
                heights.push_back(field->GetTransformation().GetTranslation().y);
        return heights;
    };
    EXPECT_EQ(heightsOf(3814, ConnectionFieldKind::Fixed, 31), std::vector<float>({1.28f}));
    EXPECT_EQ(heightsOf(3814, ConnectionFieldKind::Hinge, 201), std::vector<float>({0.92f, 0.92f}));
    EXPECT_EQ(heightsOf(60115, ConnectionFieldKind::Fixed, 31), std::vector<float>({1.76f}));
    EXPECT_EQ(heightsOf(60115, ConnectionFieldKind::Hinge, 201), std::vector<float>({1.91f, 1.91f}));
    EXPECT_EQ(heightsOf(3815, ConnectionFieldKind::Fixed, 5), std::vector<float>({0.0f, -0.48f, -0.48f}));
    EXPECT_EQ(heightsOf(41879, ConnectionFieldKind::Fixed, 5), std::vector<float>({0.9588f}));
}

// Play ball needs design 3 with physics; the launchers are the designs it looks for.
TEST_F(BrickLibraryConnectionTest, PlayBallDesignsExist)
{
    const Primitive& ball = Part(3);
    ASSERT_EQ(ball.GetBone(0).collisionVolumes.GetSize(), 1u);
    EXPECT_EQ(ball.GetBone(0).collisionVolumes[0].type, Primitive::CollisionVolume::Sphere);
    EXPECT_GT(ball.GetBone(0).mass, 0.0f);
    EXPECT_NE(library.database->GetBrick(41533), nullptr);
    EXPECT_NE(library.database->GetBrick(43121), nullptr);
}

} // namespace
