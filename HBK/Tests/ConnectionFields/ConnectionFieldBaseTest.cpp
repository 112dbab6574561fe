/*
 * Checks what the connection fields have in common: the joint attributes and their transformation,
 * the collection of picked features, the point and line helpers, and the factory. Fake fields
 * stand in where a helper is tested by itself, and real ones where the kinds must agree with each
 * other. Picking runs through the tests as one path: a field receives its world placement and a
 * world query, offers a feature in its own coordinates to an accumulator, and the accumulator
 * keeps the nearest offers. Each test builds its own fields and accumulators, so none relies on
 * another having run.
 */
#include "ConnectionFieldTestSupport.h"

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFactory.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"
#include "ConnectionFields/ConnectionFieldSlider.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

using Attributes = ConnectionField::Attributes;
using PickerAccumulator = ConnectionField::PickerAccumulator;

// The limits are deliberately uneven along x, -1 to 2 for the angle and -3 to 5 for the distance,
// so that mirroring them gives visibly different numbers. Extra vectors and the linear pair stay
// switched off.
Attributes MakeSampleAttributes()
{
    Attributes attributes;
    attributes.axisA = Vector3(1, 0, 0);
    attributes.secondaryAxisA = Vector3(0, 0, 1);
    attributes.pointA = Vector3(1, 2, 3);
    attributes.axisB = Vector3(0, 1, 0);
    attributes.secondaryAxisB = Vector3(1, 0, 0);
    attributes.pointB = Vector3(4, 5, 6);
    attributes.angularMinimum = Vector3(-1, -0.5f, 0);
    attributes.angularMaximum = Vector3(2, 0.5f, 1);
    attributes.angularValue = 0.25f;
    attributes.linearMinimum = Vector3(-3, 0, 0);
    attributes.linearMaximum = Vector3(5, 0, 0);
    attributes.hasAngularLimits = 1;
    attributes.hasLinearLimits = 1;
    attributes.excludeCollision = 1;
    return attributes;
}

// A full turn of freedom and 10000 units each way serve as open limits; with the flags clear, they
// are not marked as limits at all.
TEST(ConnectionFieldAttributesTest, DefaultsLeaveEveryLimitOpen)
{
    const Attributes attributes;
    EXPECT_EQ(attributes.angularMinimum, Vector3(-TestPi, -TestPi, -TestPi));
    EXPECT_EQ(attributes.angularMaximum, Vector3(TestPi, TestPi, TestPi));
    EXPECT_FLOAT_EQ(attributes.angularValue, TestPi);
    EXPECT_EQ(attributes.linearMinimum, Vector3(-10000, -10000, -10000));
    EXPECT_EQ(attributes.linearMaximum, Vector3(10000, 10000, 10000));
    EXPECT_EQ(attributes.hasExtraVectors + attributes.hasAngularLimits + attributes.hasLinearPair +
                  attributes.hasLinearLimits + attributes.excludeCollision,
              0);
}

TEST(ConnectionFieldAttributesTest, TransformMovesEachSideByItsMatrix)
{
    const Attributes source = MakeSampleAttributes();
    // This turn about y carries x to -z and z to x, and the shift acts on points but not on axes.
    const Matrix3D matrixA = MakePlacement(TestPi / 2.0f, Vector3(10, 0, 0));
    const Matrix3D matrixB = MakePlacement(0, Vector3(0, 0, 7));
    Attributes target;
    Attributes::Transform(source, false, matrixA, matrixB, target);

    EXPECT_TRUE(target.axisA.IsEqual(Vector3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(target.secondaryAxisA.IsEqual(Vector3(1, 0, 0), 1e-5f));
    // The point (1, 2, 3) is turned to (3, 2, -1) first and then moved by 10 along x. Shifting
    // before turning would give a different point.
    EXPECT_TRUE(target.pointA.IsEqual(Vector3(13, 2, -1), 1e-5f));
    // Side B has its own matrix: 6 + 7 along z, and nothing of A's turn.
    EXPECT_TRUE(target.pointB.IsEqual(Vector3(4, 5, 13), 1e-5f));
    // Limits are measured about the joint's own axes, so moving the two sides does not alter them.
    EXPECT_EQ(target.angularMinimum, source.angularMinimum);
    EXPECT_EQ(target.linearMaximum, source.linearMaximum);
    EXPECT_EQ(target.excludeCollision, 1);
}

TEST(ConnectionFieldAttributesTest, TransformWithSwapExchangesSidesAndMirrorsLimits)
{
    Attributes source = MakeSampleAttributes();
    source.hasExtraVectors = 1;
    source.extraVector2 = Vector3(7, 8, 8);
    Attributes target;
    Attributes::Transform(source, true, Matrix3D(), Matrix3D(), target);

    EXPECT_EQ(target.axisA, source.axisB);
    EXPECT_EQ(target.pointA, source.pointB);
    EXPECT_EQ(target.secondaryAxisB, source.secondaryAxisA);
    EXPECT_EQ(target.pointB, source.pointA);
    // Seen from the other side a range is negated and its ends change places: -1 to 2 becomes -2
    // to 1, and the linear -3 to 5 becomes -5 to 3.
    EXPECT_FLOAT_EQ(target.angularMinimum.x, -2.0f);
    EXPECT_FLOAT_EQ(target.angularMaximum.x, 1.0f);
    EXPECT_FLOAT_EQ(target.angularValue, 0.25f);
    EXPECT_FLOAT_EQ(target.linearMinimum.x, -5.0f);
    EXPECT_FLOAT_EQ(target.linearMaximum.x, 3.0f);
    // The extra vector belongs to neither side, so the exchange copies it as it is.
    EXPECT_EQ(target.extraVector2, source.extraVector2);
    EXPECT_EQ(target.hasExtraVectors, 1);
    EXPECT_EQ(target.excludeCollision, 1);

    // In place, twice, gives the original back.
    Attributes twice = source;
    // Source and target are the same object here, so Transform must not read a field of one side
    // after having overwritten it with the other.
    Attributes::Transform(twice, true, Matrix3D(), Matrix3D(), twice);
    Attributes::Transform(twice, true, Matrix3D(), Matrix3D(), twice);
    EXPECT_EQ(twice.pointA, source.pointA);
    EXPECT_EQ(twice.angularMinimum, source.angularMinimum);
    EXPECT_EQ(twice.linearMaximum, source.linearMaximum);
}

// Limits are copied when the source's flag marks them as meaningful. Here the flag is clear, so
// the target keeps its -2 and takes over just the cleared flag, not the source's -1.
TEST(ConnectionFieldAttributesTest, ClearFlagsKeepTheTargetsValues)
{
    Attributes source;
    source.angularMinimum = Vector3(-1, -1, -1);
    Attributes target;
    target.angularMinimum = Vector3(-2, -2, -2);
    Attributes::Transform(source, true, Matrix3D(), Matrix3D(), target);
    EXPECT_EQ(target.angularMinimum, Vector3(-2, -2, -2));
    EXPECT_EQ(target.hasAngularLimits, 0);
}

// Offers with the same key compete with each other, while a different key gets an entry of its own
// however far away it is.
TEST(ConnectionFieldPickerAccumulatorTest, KeepsTheNearestFeaturePerKey)
{
    RefPointer<FakePointField> near = Make<FakePointField>(ConnectionFieldKind::Ball, 2);
    RefPointer<FakePointField> far = Make<FakePointField>(ConnectionFieldKind::Ball, 2);
    PickerAccumulator accumulator;
    accumulator.Offer(ConnectionFieldKind::Ball, far.Get(), 0, Matrix3D(), 2, 0.5f);
    accumulator.Offer(ConnectionFieldKind::Ball, near.Get(), 0, Matrix3D(), 2, 0.2f);
    // A tie with the stored 0.2 does not replace it, so the earlier offer stays.
    accumulator.Offer(ConnectionFieldKind::Ball, far.Get(), 0, Matrix3D(), 2, 0.2f);
    accumulator.Offer(ConnectionFieldKind::Ball, far.Get(), 0, Matrix3D(), 3, 0.9f);
    // Count is not a real kind, and even a distance of zero must not bring this offer into the
    // ball list.
    accumulator.Offer(ConnectionFieldKind::Count, far.Get(), 0, Matrix3D(), 3, 0.0f);

    const auto& balls = accumulator.GetList(ConnectionFieldKind::Ball);
    ASSERT_EQ(balls.GetSize(), 2u);
    EXPECT_EQ(balls[0].field, near.Get());
    EXPECT_FLOAT_EQ(balls[0].distanceSquared, 0.2f);
    EXPECT_EQ(balls[1].key, 3u);
}

TEST(ConnectionFieldPickerAccumulatorTest, NearestFeatureFavoursTheLowerKindOnTies)
{
    RefPointer<FakePointField> hinge = Make<FakePointField>(ConnectionFieldKind::Hinge, 0);
    RefPointer<FakePointField> ball = Make<FakePointField>(ConnectionFieldKind::Ball, 0);
    PickerAccumulator accumulator;
    EXPECT_EQ(accumulator.GetNearestFeature(), nullptr);
    accumulator.Offer(ConnectionFieldKind::Ball, ball.Get(), 0, Matrix3D(), 0, 0.3f);
    // Offered second and at the same distance, so the hinge can win by its kind but not by coming
    // first.
    accumulator.Offer(ConnectionFieldKind::Hinge, hinge.Get(), 0, Matrix3D(), 0, 0.3f);
    ASSERT_NE(accumulator.GetNearestFeature(), nullptr);
    EXPECT_EQ(accumulator.GetNearestFeature()->field, hinge.Get());

    // A strictly nearer feature beats the order of kinds. It also replaces the ball's earlier
    // entry, which had the same key and 0.3.
    accumulator.Offer(ConnectionFieldKind::Ball, ball.Get(), 0, Matrix3D(), 0, 0.1f);
    EXPECT_EQ(accumulator.GetNearestFeature()->field, ball.Get());
    accumulator.Clear();
    EXPECT_EQ(accumulator.GetNearestFeature(), nullptr);
}

// Types 4 and 5 form a pair, 5 and 6 do not although they are neighbours, and a fixed field of
// type 5 fails because its kind differs.
TEST(ConnectionFieldPointHelperTest, HalvesOfNeighbouringTypesMatchUntilConnected)
{
    RefPointer<FakePointField> ball = Make<FakePointField>(ConnectionFieldKind::Ball, 4);
    RefPointer<FakePointField> socket = Make<FakePointField>(ConnectionFieldKind::Ball, 5);
    RefPointer<FakePointField> other = Make<FakePointField>(ConnectionFieldKind::Ball, 6);
    RefPointer<FakePointField> fixed = Make<FakePointField>(ConnectionFieldKind::Fixed, 5);
    EXPECT_TRUE(ball->CanConnectType(socket.Get()));
    EXPECT_TRUE(socket->CanConnectType(ball.Get()));
    EXPECT_FALSE(socket->CanConnectType(other.Get()));
    EXPECT_FALSE(ball->CanConnectType(fixed.Get()));
    // A point field has a single feature, so the indices 3 and 9 make no difference.
    EXPECT_TRUE(ball->CanConnectAt(3, socket.Get(), 9));

    ConnectionField::ConnectionIndices match;
    Attributes attributes;
    ball->Connect(socket.Get(), match, attributes);
    // The full state counts even against the very partner the ball is connected to.
    EXPECT_FALSE(ball->CanConnectAt(0, socket.Get(), 0));
    PickerAccumulator accumulator;
    ball->PickNearPoint(Matrix3D(), Vector3(), 1.0f, accumulator);
    // A connected point is no longer offered, although the query lies exactly on it.
    EXPECT_EQ(accumulator.GetNearestFeature(), nullptr);
    ball->Disconnect(socket.Get(), match);
}

// Every kind hands its picked feature relative to the field: the field's world placement
// followed by the feature's frame is where the feature lies. The field is turned and moved
// so that a world frame, or a world rotation with a field translation, cannot pass.
TEST(ConnectionFieldPickerAccumulatorTest, FeaturesAreRelativeToTheirFieldForEveryKind)
{
    Matrix3D tilt;
    tilt.SetRotationX(0.4f);
    // Two turns about different axes and a shift along all three, so few mistakes in the order of
    // multiplication could go unnoticed.
    const Matrix3D world = MakePlacement(0.5f, Vector3(2, -1, 3)) * tilt;
    struct Case
    {
        const char* name;
        RefPointer<ConnectionField> field;
        // Both points are in the field's coordinates: where the query is made, and the feature
        // that has to be found for it.
        Vector3 localQuery;
        Vector3 localFeature;
    };
    // Each query lies a little off its feature, in reach of the limit of 0.1 below. The axle and
    // slider rows are chosen part of the way along the length of 2, so the frame has to carry the
    // position on the line and not just the field's origin.
    const Case cases[] = {
        {"ball", ConnectionFieldBall::Create(Matrix3D(), 4), Vector3(0.1f, 0.2f, 0), Vector3()},
        {"fixed", ConnectionFieldFixed::Create(Matrix3D(), 4, ConnectionFieldFixed::AxisYOnly),
         Vector3(0, 0.1f, 0.2f), Vector3()},
        {"axle", ConnectionFieldAxle::Create(Matrix3D(), 6, 2.0f, false, false, false, false),
         Vector3(0.3f, 1.2f, 0), Vector3(0, 1.2f, 0)},
        {"slider", ConnectionFieldSlider::Create(Matrix3D(), 1, 2.0f, false, false),
         Vector3(0.2f, 0.5f, 0.1f), Vector3(0, 0.5f, 0)},
        {"grid", MakeGrid(PlanarFieldType::KnobArray, 4, 4), Vector3(0.42f, 0.05f, 0.41f),
         Vector3(0.4f, 0, 0.4f)},
    };
    for (const Case& test : cases)
    {
        PickerAccumulator accumulator;
        // The limit is a squared distance: the ball's query is about 0.22 away, which is more than
        // 0.1, but its square is 0.05. The axle comes closest to the limit with 0.3 squared, or
        // 0.09.
        test.field->PickNearPoint(world, test.localQuery * world, 0.1f, accumulator);
        const PickerAccumulator::PickedFeature* feature = accumulator.GetNearestFeature();
        ASSERT_NE(feature, nullptr) << test.name;
        Matrix3D expected;
        expected.SetTranslationMatrix(test.localFeature);
        // A pure translation is expected, so any part of the world's turn left in the frame fails
        // here.
        EXPECT_TRUE(feature->frame.IsEqual(expected, 1e-4f)) << test.name;
        Matrix3D placed;
        // The way a caller gets back to world space: the field's placement combined with the local
        // frame must land on the feature.
        Matrix3D::Multiply(placed, world, feature->frame);
        EXPECT_TRUE(placed.GetTranslation().IsEqual(test.localFeature * world, 1e-4f)) << test.name;
    }
}

TEST(ConnectionFieldPointHelperTest, OffersItsOriginUnderItsType)
{
    RefPointer<FakePointField> ball = Make<FakePointField>(ConnectionFieldKind::Ball, 4);
    const Matrix3D world = MakePlacement(0, Vector3(1, 0, 0));
    PickerAccumulator accumulator;
    ball->PickNearPoint(world, Vector3(1, 0.5f, 0), 1.0f, accumulator);
    // Two units away is 4 squared, beyond the limit of 1, so the first offer with its 0.25 remains
    // the only one.
    ball->PickNearPoint(world, Vector3(1, 2.0f, 0), 1.0f, accumulator);
    const auto& balls = accumulator.GetList(ConnectionFieldKind::Ball);
    ASSERT_EQ(balls.GetSize(), 1u);
    // A point field uses its type as the key, so points of equal type compete for one entry and
    // those of another type get their own.
    EXPECT_EQ(balls[0].key, 4u);
    EXPECT_FLOAT_EQ(balls[0].distanceSquared, 0.25f);
    // The field is placed at x = 1, yet the frame is the identity, because the feature is the
    // field's own origin.
    EXPECT_EQ(balls[0].frame, Matrix3D());
}

// A segment along y of the given length; only its picking is of interest here.
class FakeLineField : public ConnectionFieldLineHelper
{
public:
    // The segment starts at the field's origin and runs up its y axis to the given length.
    FakeLineField(u32 type, float segmentLength)
        : ConnectionFieldLineHelper(ConnectionFieldKind::Axle, type, Matrix3D(), segmentLength, false, false)
    {
    }

    // The overrides from here on answer with fixed values, which is enough to create the class; no
    // connection is ever made with it.
    bool CanConnectType(const ConnectionField*) const override { return false; }
    bool CanConnectAt(u32, const ConnectionField*, u32) const override { return false; }
    RefPointer<ConnectionField> Clone() const override
    {
        return RefPointer<ConnectionField>(Make<FakeLineField>(*this));
    }
    void GetJointFrame(bool, const ConnectionField*, const ConnectionIndices&, Vector3&, Vector3&,
                       Vector3&) const override
    {
    }
    u32 GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const override { return 0; }
    bool IsRigidWith(const ConnectionField*, const ConnectionIndices&) const override { return false; }
    u32 ClassifyConnection(u32, u32, const u32*) const override { return 2; }
    u32 TestConnection(const Matrix3D&, const ConnectionField*, const Matrix3D&,
                       ConnectionIndices&) const override
    {
        return 0;
    }

protected:
    u32 SnapAlongLine(const Matrix3D&, const ConnectionFieldLineHelper&, const Matrix3D&, const Approach&,
                      Matrix3D&) const override
    {
        return 0;
    }
};

// The nearest point is the query projected onto the segment and held between its two ends.
TEST(ConnectionFieldLineHelperTest, OffersTheNearestPointOfTheSegment)
{
    RefPointer<FakeLineField> axle = Make<FakeLineField>(6, 2.0f);
    // Lifts the segment, so its local heights 0 to 2 lie at 1 to 3 in the world.
    const Matrix3D world = MakePlacement(0, Vector3(0, 1, 0));
    struct Case
    {
        // The query is in world coordinates, the expected point in those of the field.
        Vector3 query;
        Vector3 nearest;
    };
    // World height 2 is local height 1, within the segment. Height -0.5 is local -1.5 and is held
    // at the lower end, and 3.5 is local 2.5 and is held at the upper end, 2.
    const Case cases[] = {
        {Vector3(0.5f, 2, 0), Vector3(0, 1, 0)},
        {Vector3(0, -0.5f, 0.5f), Vector3(0, 0, 0)},
        {Vector3(0, 3.5f, 0), Vector3(0, 2, 0)},
    };
    for (const Case& test : cases)
    {
        PickerAccumulator accumulator;
        axle->PickNearPoint(world, test.query, 10.0f, accumulator);
        const PickerAccumulator::PickedFeature* feature = accumulator.GetNearestFeature();
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->key, 6u);
        EXPECT_TRUE(feature->frame.GetTranslation().IsEqual(test.nearest, 1e-5f));
        // The distance is taken to the held point and not to the endless line: the second query
        // gives 1.5 squared plus 0.5 squared, or 2.5.
        EXPECT_NEAR(feature->distanceSquared, DistanceSquared(test.query, test.nearest * world), 1e-5f);
    }
}

TEST(ConnectionFieldTest, WorldTransformationFollowsTheContext)
{
    RefPointer<ConnectionFieldPlanar> grid =
        MakeGrid(PlanarFieldType::KnobArray, 2, 2, MakePlacement(0, Vector3(0, 1, 0)));
    // With no context set, the field's own transformation already counts as its world placement.
    EXPECT_EQ(grid->GetWorldTransformation(), grid->GetTransformation());
    FakeContext context(MakePlacement(TestPi / 2.0f, Vector3(5, 0, 0)));
    grid->SetContext(&context);
    // The field sits on the context's turning axis, so the quarter turn leaves (0, 1, 0) in place
    // and just the shift by 5 is added.
    EXPECT_TRUE(grid->GetWorldTransformation().GetTranslation().IsEqual(Vector3(5, 1, 0), 1e-5f));
}

TEST(ConnectionFieldTest, OnlyAxlesTestAlongALine)
{
    RefPointer<ConnectionFieldPlanar> grid = MakeGrid(PlanarFieldType::KnobArray, 2, 2);
    float angle = 0.5f;
    // A planar grid answers None even against itself, and the angle keeps the value it had before
    // the call.
    EXPECT_EQ(grid->TestAlongLine(Matrix3D(), grid.Get(), Matrix3D(), Vector3(0, 1, 0), Vector3(), Vector3(),
                                  angle),
              ConnectionResult::None);
    EXPECT_FLOAT_EQ(angle, 0.5f);
}

// Both 2D element names lead to the planar kind, while each of the others has a kind of its own.
TEST(ConnectionFieldFactoryTest, MapsElementNamesToKinds)
{
    struct Case
    {
        const char* name;
        u32 kind;
    };
    const Case cases[] = {{"Simple2DField", ConnectionFieldKind::Planar},
                          {"Custom2DField", ConnectionFieldKind::Planar},
                          {"Hinge", ConnectionFieldKind::Hinge},
                          {"Axel", ConnectionFieldKind::Axle},
                          {"Ball", ConnectionFieldKind::Ball},
                          {"Fixed", ConnectionFieldKind::Fixed},
                          {"Rail", ConnectionFieldKind::Rail},
                          {"Slider", ConnectionFieldKind::Slider}};
    for (const Case& test : cases)
    {
        // Set to an impossible kind in each round, so a value left over from the previous name
        // cannot pass.
        u32 kind = 99;
        EXPECT_TRUE(ConnectionFieldFactory::GetKindOfElement(test.name, kind)) << test.name;
        EXPECT_EQ(kind, test.kind) << test.name;
    }
    u32 kind = 99;
    // The accepted spelling is "Axel", as in the table above, so the usual one is unknown. An
    // unknown or null name is refused and leaves the output untouched.
    EXPECT_FALSE(ConnectionFieldFactory::GetKindOfElement("Axle", kind));
    EXPECT_FALSE(ConnectionFieldFactory::GetKindOfElement(nullptr, kind));
    EXPECT_EQ(kind, 99u);
}

TEST(ConnectionFieldFactoryTest, CreatesPlanarGridsThroughTheirKind)
{
    ConnectionFieldFactory::CreateArgs args;
    args.transformation = MakePlacement(0, Vector3(0, 1, 0));
    args.type = PlanarFieldType::TubeArray;
    args.width = 4;
    args.height = 4;
    RefPointer<ConnectionField> field = ConnectionFieldFactory::Create(ConnectionFieldKind::Planar, args);
    ASSERT_TRUE(field);
    // The returned pointer is the sole owner, so creating the field must not leave a reference
    // behind.
    EXPECT_EQ(field->GetRefCount(), 1);
    EXPECT_EQ(field->GetKind(), ConnectionFieldKind::Planar);
    EXPECT_EQ(field->GetTransformation(), args.transformation);
    // The cast relies on the kind checked above. The free count shows that type and size reached
    // the grid: 4 by 4 tubes report five free places.
    EXPECT_EQ(static_cast<ConnectionFieldPlanar*>(field.Get())->GetFreeCount(), 5u);

    // The other arguments stay valid, so it is the type, which the planar kind does not accept,
    // that makes the result null. An unreal kind ends in null as well.
    args.type = 4;
    EXPECT_FALSE(ConnectionFieldFactory::Create(ConnectionFieldKind::Planar, args));
    EXPECT_FALSE(ConnectionFieldFactory::Create(ConnectionFieldKind::Count, args));
}

} // namespace
