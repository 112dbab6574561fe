/*
 * Checks six kinds of connection field, hinge, axle, ball, fixed, rail and slider, through the
 * interface they share, and then their creation by the factory. MakeKindCases describes one
 * connecting pair per kind with its expected answers, and the parameterised tests run once for
 * each pair. They cover the plain queries, refusal of other kinds, and the order of changes and
 * notifications on connecting and disconnecting. The creation tests fill one set of arguments with
 * MakeArgs, pass it to the factory and use CreatedAs to check the common part before reading
 * values particular to the kind.
 */
#include "FieldPlacements.h"

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFactory.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldHinge.h"
#include "ConnectionFields/ConnectionFieldObserver.h"
#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VARO;

namespace {

// A connecting pair of one kind, both fields at the world origin.
struct KindCase
{
    // Becomes the suffix of the test name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    u32 kind;
    // Factories rather than finished fields, because the cases are shared between tests and
    // connecting changes a field. Each test makes its own fresh pair.
    std::function<RefPointer<ConnectionField>()> makeFirst;
    std::function<RefPointer<ConnectionField>()> makeSecond;
    // What TestConnection returns for the pair. It is kept apart from connectionFlags because the
    // two can differ: the rail has 2 and 4, the slider 4 and 2.
    u32 testResult;
    u32 connectionFlags;
    bool rigid;
    // The answer of ClassifyConnection for the arguments 0, 0 and null, which is 0 for the hinge
    // and 2 for the other kinds.
    u32 classification;
    bool pickedByRay;
    // Whether a connected first field takes no further partner.
    bool firstFullWhenConnected;
};

// Called once to register the tests and again inside NeverMeetsAnotherKind, which needs the other
// kinds as well as its own.
std::vector<KindCase> MakeKindCases()
{
    // The lambdas below capture this by value. A reference would dangle, since they run long after
    // this function has returned.
    const Matrix3D origin;
    return {
        {"Hinge", ConnectionFieldKind::Hinge,
         [=] {
             return RefPointer<ConnectionField>(
                 ConnectionFieldHinge::Create(origin, 2, false, false, 0, 0, 0, 0));
         },
         [=] {
             return RefPointer<ConnectionField>(
                 ConnectionFieldHinge::Create(origin, 3, false, false, 0, 0, 0, 0));
         },
         4, 4, false, 0, false, true},
        {"Axle", ConnectionFieldKind::Axle,
         [=] {
             return RefPointer<ConnectionField>(
                 ConnectionFieldAxle::Create(origin, 13, 1, false, false, false, false));
         },
         [=] {
             return RefPointer<ConnectionField>(
                 ConnectionFieldAxle::Create(origin, 12, 1, false, false, false, false));
         },
         4, 4, false, 2, true, false},
        {"Ball", ConnectionFieldKind::Ball,
         [=] { return RefPointer<ConnectionField>(ConnectionFieldBall::Create(origin, 6)); },
         [=] { return RefPointer<ConnectionField>(ConnectionFieldBall::Create(origin, 7)); }, 4, 4, false, 2,
         true, true},
        {"Fixed", ConnectionFieldKind::Fixed,
         [=] { return RefPointer<ConnectionField>(ConnectionFieldFixed::Create(origin, 4, 2)); },
         [=] { return RefPointer<ConnectionField>(ConnectionFieldFixed::Create(origin, 5, 2)); }, 2, 2, true,
         2, true, true},
        // The odd rail holds the pair, so the rail is the second field here.
        {"Rail", ConnectionFieldKind::Rail,
         [=] { return RefPointer<ConnectionField>(ConnectionFieldRail::Create(origin, 3, 1)); },
         [=] { return RefPointer<ConnectionField>(ConnectionFieldRail::Create(origin, 2, 1)); }, 2, 4, false,
         2, false, true},
        {"Slider", ConnectionFieldKind::Slider,
         [=] {
             return RefPointer<ConnectionField>(ConnectionFieldSlider::Create(origin, 0, 1, false, false));
         },
         [=] {
             return RefPointer<ConnectionField>(ConnectionFieldSlider::Create(origin, 1, 1, false, false));
         },
         4, 2, true, 2, false, false},
    };
}

// Logs which side was told and whether either field was full at that moment, so the log shows both
// the order of the calls and the state the observers saw.
class FieldRecorder : public ConnectionFieldObserver
{
public:
    FieldRecorder(std::string recorderName, std::vector<std::string>& sharedLog)
        : name(std::move(recorderName)), log(sharedLog)
    {
    }
    void OnConnect(bool isFirst, ConnectionField* a, ConnectionField* b, const ConnectionFieldIndices&,
                   ConnectionFieldAttributes&) override
    {
        // Observers are told after both fields changed.
        log.push_back(name + (isFirst ? " connect first" : " connect second") +
                      (a->IsFull() || b->IsFull() ? " full" : ""));
    }
    void OnDisconnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                      const ConnectionFieldIndices&) override
    {
        // A line without " full" shows that both fields had already been released when the
        // observer was called.
        log.push_back(name + (isFirst ? " disconnect first" : " disconnect second") +
                      (a->IsFull() || b->IsFull() ? " full" : ""));
    }

private:
    std::string name;
    // A reference to the test's own log, so that two recorders add to one sequence. The log must
    // outlive both.
    std::vector<std::string>& log;
};

class LineAndPointFieldKindsTest : public ::testing::TestWithParam<KindCase>
{
};

// Asks the first field of each pair for its answers while both fields lie at the origin with
// identity placements. Nothing is connected here, so the answers do not depend on occupancy.
TEST_P(LineAndPointFieldKindsTest, AnswersOfTheKind)
{
    const KindCase& test = GetParam();
    RefPointer<ConnectionField> a = test.makeFirst();
    RefPointer<ConnectionField> b = test.makeSecond();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->GetKind(), test.kind);
    EXPECT_TRUE(a->CanConnectType(b.Get()));
    EXPECT_TRUE(a->CanConnectAt(0, b.Get(), 0));
    // TestConnection gets this match first, and the two calls after it receive the same one, so
    // they answer for the pair just tested. The order of the three calls matters for that reason.
    ConnectionFieldIndices match;
    EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), Matrix3D(), match), test.testResult);
    EXPECT_EQ(a->GetConnectionFlags(b.Get(), match), test.connectionFlags);
    EXPECT_EQ(a->IsRigidWith(b.Get(), match), test.rigid);
    EXPECT_EQ(a->ClassifyConnection(0, 0, nullptr), test.classification);
    float distanceSquared = 0.0f;
    u32 index = 0;
    Matrix3D frame;
    // The ray runs down -z from z = 5 and passes the y axis at a distance of 0.1, at height 0.2.
    // It misses the origin by about 0.22, the root of 0.01 + 0.04, so a hit needs some tolerance
    // around the field.
    EXPECT_EQ(a->PickRay(Matrix3D(), Vector3(0.1f, 0.2f, 5), Vector3(0, 0, -1), 100.0f, distanceSquared,
                         index, frame),
              test.pickedByRay ? 1u : 0u);
    // Only axles test along a line.
    float angle = 0.0f;
    const u32 alongLine = a->TestAlongLine(Matrix3D(), b.Get(), Matrix3D(), Vector3(0, 1, 0),
                                           Vector3(0, 0, 1), Vector3(), angle);
    EXPECT_EQ(alongLine, test.kind == ConnectionFieldKind::Axle ? 4u : 0u);
}

// Tries the first field against both fields of every other kind. All placements are identity, so
// distance cannot be the reason for a refusal and only the kind is left.
TEST_P(LineAndPointFieldKindsTest, NeverMeetsAnotherKind)
{
    const KindCase& test = GetParam();
    RefPointer<ConnectionField> a = test.makeFirst();
    for (const KindCase& other : MakeKindCases())
    {
        if (other.kind == test.kind)
            continue;
        // Both sides are tried, since a type number accepted on one side might be refused on the
        // other. The braced list holds the references and keeps both fields alive during the loop.
        for (const RefPointer<ConnectionField>& b : {other.makeFirst(), other.makeSecond()})
        {
            ConnectionFieldIndices match;
            EXPECT_FALSE(a->CanConnectType(b.Get())) << other.name;
            EXPECT_EQ(a->TestConnection(Matrix3D(), b.Get(), Matrix3D(), match), 0u) << other.name;
            float distanceSquared = 0.0f;
            Matrix3D snapped;
            // The reach of 1.0 is ample for fields that already coincide, so a result of 0 comes
            // from the mismatch of kinds.
            EXPECT_EQ(a->FindSnap(Matrix3D(), b.Get(), Matrix3D(), 1.0f, distanceSquared, snapped), 0u)
                << other.name;
        }
    }
}

// Follows one pair through connecting, cloning and disconnecting, then compares the whole log at
// the end. Comparing the complete list also catches a notification that is missing, repeated or
// out of order.
TEST_P(LineAndPointFieldKindsTest, ConnectTellsTheFirstObserverFirstAndDisconnectRestores)
{
    const KindCase& test = GetParam();
    RefPointer<ConnectionField> a = test.makeFirst();
    RefPointer<ConnectionField> b = test.makeSecond();
    std::vector<std::string> log;
    // Both recorders write to the same log. Separate logs would not show which observer was told
    // first.
    FieldRecorder observerA("a", log);
    FieldRecorder observerB("b", log);
    a->SetObserver(&observerA);
    b->SetObserver(&observerB);

    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    // Either field being full counts here, not only the first. An axle or slider pair leaves both
    // fields open to further partners.
    EXPECT_EQ(a->IsFull() || b->IsFull(), test.firstFullWhenConnected);
    // The clone is taken while the pair is connected, so it must carry over the occupied state as
    // well as the kind, the type and the observer pointer.
    RefPointer<ConnectionField> clone = a->Clone();
    EXPECT_EQ(clone->GetKind(), test.kind);
    EXPECT_EQ(clone->GetType(), a->GetType());
    EXPECT_EQ(clone->IsFull(), a->IsFull());
    EXPECT_EQ(clone->GetObserver(), &observerA);

    // The same match that was used to connect is handed back, so the same places are released.
    // Afterwards neither field may be full, whatever the kind.
    a->Disconnect(b.Get(), match);
    EXPECT_FALSE(a->IsFull());
    EXPECT_FALSE(b->IsFull());
    const std::string full = test.firstFullWhenConnected ? " full" : "";
    // For the hinge the list reads "a connect first full", "b connect second full", "a disconnect
    // first", "b disconnect second". For the axle, which does not fill up, the first two lines
    // lack " full".
    const std::vector<std::string> expected = {"a connect first" + full, "b connect second" + full,
                                               "a disconnect first", "b disconnect second"};
    EXPECT_EQ(log, expected);
}

// No observer is set on either field, so Connect and Disconnect must get by without one.
TEST_P(LineAndPointFieldKindsTest, WithoutObserversConnectsQuietly)
{
    const KindCase& test = GetParam();
    RefPointer<ConnectionField> a = test.makeFirst();
    RefPointer<ConnectionField> b = test.makeSecond();
    ConnectionFieldIndices match;
    ConnectionFieldAttributes attributes;
    a->Connect(b.Get(), match, attributes);
    a->Disconnect(b.Get(), match);
    EXPECT_FALSE(a->IsFull());
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineAndPointFieldKindsTest, ::testing::ValuesIn(MakeKindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& testInfo) {
                             // Names each instance after its kind, so a failure reads Hinge or
                             // Rail instead of a bare index.
                             return std::string(testInfo.param.name);
                         });

// --- Creation from a primitive file's values ---------------------------------------------------

ConnectionFieldFactory::CreateArgs MakeArgs(u32 type)
{
    // One set of values serves every kind, and each kind takes what it needs. The four limits all
    // differ, so a swap of minimum and maximum, or of the plain and flipped pair, would show up.
    // The end cap and the requirement of grabbing are not set here, and the axle check expects
    // both to be false.
    ConnectionFieldFactory::CreateArgs args;
    args.transformation = Placed(Vector3(1, 2, 3), 0.5f);
    args.type = type;
    args.length = 1.6f;
    args.startCapped = true;
    args.grabbing = true;
    args.oriented = true;
    args.hasLimits = true;
    args.limitMinimum = -0.4f;
    args.limitMaximum = 0.6f;
    args.flippedLimitMinimum = -0.1f;
    args.flippedLimitMaximum = 0.2f;
    args.axes = 1;
    return args;
}

// Checks what all kinds have in common and returns the field as its own class, or null if there is
// none. The pointer is borrowed, so the caller must keep the RefPointer alive while using it. The
// cast is unchecked, so Field has to be the class that belongs to kind.
template <class Field> const Field* CreatedAs(const RefPointer<ConnectionField>& field, u32 kind)
{
    EXPECT_TRUE(field);
    // EXPECT_TRUE records a failure but carries on, so the null case has to leave here before the
    // field is used.
    if (!field)
        return nullptr;
    EXPECT_EQ(field->GetKind(), kind);
    // A count of 1 means that the factory kept no reference of its own.
    EXPECT_EQ(field->GetRefCount(), 1);
    EXPECT_TRUE(VectorNear(Origin(field->GetTransformation()), Vector3(1, 2, 3)));
    return static_cast<const Field*>(field.Get());
}

// Passes the same arguments for each kind except for the type, and reads back the values that the
// kind uses. The named RefPointers keep each field alive while the raw pointer is in use.
TEST(LineAndPointFieldCreationTest, EachKindTakesItsValues)
{
    const RefPointer<ConnectionField> axleField =
        ConnectionFieldFactory::Create(ConnectionFieldKind::Axle, MakeArgs(19));
    if (const auto* axle = CreatedAs<ConnectionFieldAxle>(axleField, ConnectionFieldKind::Axle))
    {
        EXPECT_EQ(axle->GetType(), 19u);
        EXPECT_FLOAT_EQ(axle->GetLength(), 1.6f);
        EXPECT_TRUE(axle->IsStartCapped());
        EXPECT_FALSE(axle->IsEndCapped());
        EXPECT_TRUE(axle->IsGrabbing());
        EXPECT_FALSE(axle->IsRequiringGrabbing());
    }
    // An axle type the factory does not accept gives a null pointer rather than a field with some
    // default type.
    EXPECT_FALSE(ConnectionFieldFactory::Create(ConnectionFieldKind::Axle, MakeArgs(22)));

    const RefPointer<ConnectionField> sliderField =
        ConnectionFieldFactory::Create(ConnectionFieldKind::Slider, MakeArgs(1));
    if (const auto* slider = CreatedAs<ConnectionFieldSlider>(sliderField, ConnectionFieldKind::Slider))
    {
        EXPECT_FLOAT_EQ(slider->GetLength(), 1.6f);
        EXPECT_TRUE(slider->IsStartCapped());
    }

    const RefPointer<ConnectionField> railField =
        ConnectionFieldFactory::Create(ConnectionFieldKind::Rail, MakeArgs(3));
    if (const auto* rail = CreatedAs<ConnectionFieldRail>(railField, ConnectionFieldKind::Rail))
    {
        EXPECT_FLOAT_EQ(rail->GetLength(), 1.6f);
        // Rails have no caps, whatever the values say.
        EXPECT_FALSE(rail->GetSegment().startCapped);
    }

    const RefPointer<ConnectionField> fixedField =
        ConnectionFieldFactory::Create(ConnectionFieldKind::Fixed, MakeArgs(5));
    if (const auto* fixed = CreatedAs<ConnectionFieldFixed>(fixedField, ConnectionFieldKind::Fixed))
    {
        EXPECT_EQ(fixed->GetAxes(), 1u);
        // The pair index is not among the arguments; type 5 alone leads to 2.
        EXPECT_EQ(fixed->GetPairIndex(), 2u);
    }

    const RefPointer<ConnectionField> hingeField =
        ConnectionFieldFactory::Create(ConnectionFieldKind::Hinge, MakeArgs(4));
    if (const auto* hinge = CreatedAs<ConnectionFieldHinge>(hingeField, ConnectionFieldKind::Hinge))
    {
        EXPECT_TRUE(hinge->IsOriented());
        EXPECT_TRUE(hinge->HasLimits());
        // The argument of GetLimits picks the range: false gives the plain limits, -0.4 to 0.6,
        // and true the flipped ones, -0.1 to 0.2.
        EXPECT_FLOAT_EQ(hinge->GetLimits(false).minimum, -0.4f);
        EXPECT_FLOAT_EQ(hinge->GetLimits(false).maximum, 0.6f);
        EXPECT_FLOAT_EQ(hinge->GetLimits(true).minimum, -0.1f);
        EXPECT_FLOAT_EQ(hinge->GetLimits(true).maximum, 0.2f);
    }
}

// Flex values count only if the type is a flexible one and the arguments say that values are
// given. If either condition fails, the ball has no flex.
TEST(LineAndPointFieldCreationTest, OnlyFlexibleBallsTakeFlexValues)
{
    struct Case
    {
        u32 type;
        bool given;
        bool taken;
    };
    // The third case is a flexible type without values, and the fourth an ordinary ball whose
    // values must be ignored.
    const Case cases[] = {
        {999000, true, true}, {999001, true, true}, {999000, false, false}, {6, true, false}};
    for (const Case& test : cases)
    {
        ConnectionFieldFactory::CreateArgs args = MakeArgs(test.type);
        args.hasFlexAttributes = test.given;
        // The array is filled even when hasFlexAttributes is false, so that case proves the flag
        // decides and not the contents. All five numbers differ, so reading the wrong index would
        // show.
        const float flex[] = {-1.0f, 1.0f, 0.5f, 0.25f, 0.75f};
        std::copy(std::begin(flex), std::end(flex), args.flexAttributes);
        const RefPointer<ConnectionField> field =
            ConnectionFieldFactory::Create(ConnectionFieldKind::Ball, args);
        const auto* ball = CreatedAs<ConnectionFieldBall>(field, ConnectionFieldKind::Ball);
        // ASSERT, because the checks below dereference the pointer.
        ASSERT_TRUE(ball);
        EXPECT_EQ(ball->HasFlex(), test.taken) << test.type;
        // Index 3 of the array is 0.25. A ball without flex answers 0.
        EXPECT_FLOAT_EQ(ball->GetFlexValue(3), test.taken ? 0.25f : 0.0f) << test.type;
    }
}

} // namespace
