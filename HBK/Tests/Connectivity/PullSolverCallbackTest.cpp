/*
 * Drives the string pull and click pull callbacks against a fake physics scene and checks
 * reference counts, anchor lifetime and which axle an anchor picks. Where an anchor is expected,
 * the scene first creates the callback and starts its solver; adding an anchor then yields the
 * solver's anchor, while the callback makes one of its own beside it. Moving the solver anchor's
 * target, or picking along a ray, makes the callback's anchor choose again, and the tests read
 * that choice from its target field, own field and aligner.
 */
#include "Connectivity/AxleAligner.h"
#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/ClickPullSolverCallbackAnchor.h"
#include "Connectivity/StringPullSolverCallback.h"
#include "Connectivity/StringPullSolverCallbackAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PullTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::Testing {
namespace {

// Types 7 and 6 are the hole and the pin that fit each other. The hole reaches from y = 0 to y =
// 1.6, so the points at y = 0.8 used below lie level with its middle.
const std::string PinHoleSnippet = R"(<Axel type="7" length="1.6"/>)";
// A pin that the hole beside it would take, were they on different bodies.
const std::string PinAndHoleSnippet =
    R"(<Axel type="6" length="1.6"/><Axel type="7" length="1.6" tx="-0.8"/>)";

// A pin hole standing on the world's Y axis from the origin, a body with a pin at x = 5
// and a hole beside it, and a physics scene that makes fake anchor solvers.
class PullSolverCallbackTest : public ::testing::Test
{
protected:
    PullSolverCallbackTest()
    {
        // Has to be set before a test asks the scene for a callback; without it the scene gives an
        // empty pointer.
        pull.world.PhysicsScene().makesAnchorSolvers = true;
        target = pull.AddElementAt(PinHoleSnippet, Vector3());
        pulled = pull.AddElementAt(PinAndHoleSnippet, Vector3(5.0f, 0.0f, 0.0f));
    }

    // Attaches at the body's own origin and passes that body as a list of one. A non-null answer
    // carries a reference, which the callers adopt.
    AnchorPhysicsSolverAnchor* AddStringAnchor(StringPullSolverCallback* callback, const Vector3& firstTarget)
    {
        Matrix3D targetFrame;
        targetFrame.SetTranslationMatrix(firstTarget);
        BaseBrickPhysicsRigidElement* body = PullWorld::BodyOf(pulled);
        return callback->AddAnchor(body, Matrix3D(), targetFrame, 1, &body);
    }
    // The grab point is also the first target, so the pull begins where the body was grabbed. The
    // ray goes along with it because the anchor makes its first pick while it is being added.
    AnchorPhysicsSolverAnchor* AddClickAnchor(ClickPullSolverCallback* callback, const Vector3& rayOrigin,
                                              const Vector3& rayDirection, const Vector3& grabPoint)
    {
        Matrix3D attachFrame;
        attachFrame.SetTranslationMatrix(Vector3(0.0f, 0.8f, 0.0f));
        Matrix3D targetFrame;
        targetFrame.SetTranslationMatrix(grabPoint);
        BaseBrickPhysicsRigidElement* body = PullWorld::BodyOf(pulled);
        return callback->AddAnchor(body, attachFrame, targetFrame, 1, &body, rayOrigin, rayDirection, pulled,
                                   grabPoint);
    }
    // Goes through the solver's anchor, not the callback's. The callback hears of it within the
    // call, so the new pick can be checked without a step.
    static void MoveTarget(AnchorPhysicsSolverAnchor* anchor, const Vector3& point)
    {
        Matrix3D frame;
        frame.SetTranslationMatrix(point);
        anchor->SetTargetTransformation(frame);
    }

    PullWorld pull;
    // Both are borrowed from pull, which keeps the references for as long as the test runs.
    PrimitiveElement* target = nullptr;
    PrimitiveElement* pulled = nullptr;
};

// Expects a callback with exactly one reference: the answered query raises the count to 2 and
// Release brings it back to 1.
template <class Callback> void ExpectAnswersOnlyTheAnchorCallbackInterface(Callback* callback)
{
    void* out = nullptr;
    EXPECT_EQ(callback->QueryInterface(AnchorPhysicsSolverCallback::GetInterfaceId(), &out),
              InterfaceResult::Ok);
    EXPECT_EQ(out, static_cast<AnchorPhysicsSolverCallback*>(callback));
    EXPECT_EQ(callback->Release(), 1u) << "the answer carried one reference";
    // Even the general interfaces are refused, so the anchor callback identifier is the one to ask
    // for.
    const InterfaceId* refused[] = {&IUnknown::GetInterfaceId(), &PhysicsSolverCallback::GetInterfaceId(),
                                    &AnchorPhysicsSolver::GetInterfaceId(), &PhysicsSolver::GetInterfaceId()};
    for (const InterfaceId* id : refused)
    {
        // Filled beforehand, so that the null check shows a refused query clears the pointer.
        out = callback;
        EXPECT_EQ(callback->QueryInterface(*id, &out), InterfaceResult::NoInterface);
        EXPECT_EQ(out, nullptr);
    }
    // A count of 2 here proves that none of the refused queries left a reference behind.
    EXPECT_EQ(callback->AddRef(), 2u);
    EXPECT_EQ(callback->Release(), 1u);
}

TEST_F(PullSolverCallbackTest, BothCallbacksAnswerOnlyTheAnchorSolverCallbackIdentifier)
{
    // Made without a scene, so no solver holds it; Adopt takes over the reference from new and the
    // count stays at 1.
    auto stringPull =
        InterfacePointer<StringPullSolverCallback>::Adopt(new StringPullSolverCallback(nullptr));
    ExpectAnswersOnlyTheAnchorCallbackInterface(stringPull.Get());
    auto clickPull = InterfacePointer<ClickPullSolverCallback>::Adopt(new ClickPullSolverCallback(nullptr));
    ExpectAnswersOnlyTheAnchorCallbackInterface(clickPull.Get());
}

TEST_F(PullSolverCallbackTest, TheSceneRunsAnAnchorSolverForEachCallbackAndCountsReturnToTheirStart)
{
    InterfacePointer<StringPullSolverCallback> stringPull =
        pull.world.scene->CreateStringPullSolverCallback();
    ASSERT_TRUE(stringPull);
    EXPECT_NE(stringPull->GetSolver(), nullptr) << "the solver started";
    EXPECT_EQ(stringPull->AddRef(), 3u) << "ours, the solver's and this one";
    stringPull->Release();

    // A scene runs one solver at a time, so this call ends the string pull that is still going.
    InterfacePointer<ClickPullSolverCallback> clickPull = pull.world.scene->CreateClickPullSolverCallback();
    ASSERT_TRUE(clickPull);
    EXPECT_EQ(stringPull->GetSolver(), nullptr) << "the running solver was stopped first";
    EXPECT_EQ(stringPull->AddRef(), 2u) << "the stopped solver let its reference go";
    stringPull->Release();

    pull.world.scene->StopSolver(false);
    // Our reference and this one; the stopped solver's is gone.
    EXPECT_EQ(clickPull->AddRef(), 2u);
    clickPull->Release();

    pull.world.PhysicsScene().makesAnchorSolvers = false;
    EXPECT_FALSE(pull.world.scene->CreateStringPullSolverCallback());
    EXPECT_FALSE(pull.world.scene->CreateClickPullSolverCallback());
}

TEST_F(PullSolverCallbackTest, NoAnchorIsAddedBeforeTheSolverStarts)
{
    auto stringPull =
        InterfacePointer<StringPullSolverCallback>::Adopt(new StringPullSolverCallback(nullptr));
    EXPECT_EQ(AddStringAnchor(stringPull.Get(), Vector3()), nullptr);
    auto clickPull = InterfacePointer<ClickPullSolverCallback>::Adopt(new ClickPullSolverCallback(nullptr));
    EXPECT_EQ(AddClickAnchor(clickPull.Get(), Vector3(), Vector3(0, 0, -1), Vector3()), nullptr);
}

TEST_F(PullSolverCallbackTest, AStringAnchorTakesUpAnAxleWithinReachOfItsTarget)
{
    InterfacePointer<StringPullSolverCallback> callback = pull.world.scene->CreateStringPullSolverCallback();
    // The first target lies on the pulled body itself, 5 from the hole, so nothing is taken up
    // yet.
    auto solverAnchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        AddStringAnchor(callback.Get(), Vector3(5.0f, 0.8f, 0.0f)));
    ASSERT_TRUE(solverAnchor);
    ASSERT_EQ(callback->GetAnchorCount(), 1u) << "made when the solver added the anchor";
    StringPullSolverCallback::Anchor* anchor = callback->GetAnchor(0);
    EXPECT_EQ(anchor->GetOwnFields().begin()->second.element, pulled);

    // The hole's axis is at x = 0, so x is the distance from it: 0.9 and 0.8 are within reach and
    // 1.1 is not.
    MoveTarget(solverAnchor.Get(), Vector3(0.9f, 0.8f, 0.0f));
    EXPECT_EQ(anchor->GetTargetField().element, target);
    EXPECT_EQ(anchor->GetOwnField().element, pulled);
    ASSERT_NE(anchor->GetAligner(), nullptr);
    EXPECT_NE(dynamic_cast<AxleAligner*>(anchor->GetAligner()), nullptr);
    const Aligner* first = anchor->GetAligner();
    MoveTarget(solverAnchor.Get(), Vector3(0.8f, 0.8f, 0.0f));
    EXPECT_EQ(anchor->GetAligner(), first) << "the same pair carries on with its aligner";

    MoveTarget(solverAnchor.Get(), Vector3(1.1f, 0.8f, 0.0f));
    EXPECT_TRUE(anchor->GetTargetField().IsNone()) << "1.1 from the hole is out of reach";
    EXPECT_EQ(anchor->GetAligner(), nullptr) << "stopped for the changed pick and released";
    // Stepped by hand, as the fake solver does not run. With no aligner, the step passes the plain
    // target point on to the solver's anchor.
    callback->OnStep(1.0f / 60.0f);
    auto* fake = static_cast<FakeAnchorSolverAnchor*>(solverAnchor.Get());
    EXPECT_TRUE(IsNear(fake->pull.targetPoint, Vector3(1.1f, 0.8f, 0.0f))) << "pulled straight to the target";

    // The body's own hole stands at 5 - 0.8 = 4.2, only 0.8 from this target and so within reach.
    // Nothing but the rule against the same body keeps it from being picked.
    MoveTarget(solverAnchor.Get(), Vector3(5.0f, 0.8f, 0.0f));
    EXPECT_TRUE(anchor->GetTargetField().IsNone()) << "the pulled body's own hole is never its target";

    solverAnchor->Remove();
    // Removing the solver's anchor takes the callback's along at once, before the solver stops.
    EXPECT_EQ(callback->GetAnchorCount(), 0u);
    pull.world.scene->StopSolver(false);
}

TEST_F(PullSolverCallbackTest, OwnAxlesNearestTheFirstTargetPointAreTriedFirst)
{
    const std::string twoPins = R"(<Axel type="6" length="1.6"/><Axel type="6" length="1.6" tz="0.8"/>)";
    // The pins stand at z = 10 and z = 10.8. Pass 0 first aims at the former and pass 1 at the
    // latter.
    PrimitiveElement* twoPinBody = pull.AddElementAt(twoPins, Vector3(0.0f, 0.0f, 10.0f));
    for (u32 nearer = 0; nearer < 2; ++nearer)
    {
        InterfacePointer<StringPullSolverCallback> callback =
            pull.world.scene->CreateStringPullSolverCallback();
        Matrix3D firstTarget;
        firstTarget.SetTranslationMatrix(Vector3(0.0f, 0.8f, 10.0f + 0.8f * static_cast<float>(nearer)));
        BaseBrickPhysicsRigidElement* body = PullWorld::BodyOf(twoPinBody);
        auto solverAnchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
            callback->AddAnchor(body, Matrix3D(), firstTarget, 1, &body));
        // Both pins could now take the hole, so the order fixed by the first target decides, and
        // the field index has to equal the pass number.
        MoveTarget(solverAnchor.Get(), Vector3(0.5f, 0.8f, 0.0f));
        const StringPullSolverCallback::Anchor* anchor = callback->GetAnchor(0);
        EXPECT_EQ(anchor->GetOwnField().field, twoPinBody->GetFields()[nearer].Get()) << nearer;
        EXPECT_EQ(anchor->GetTargetField().element, target) << nearer;
        pull.world.scene->StopSolver(false);
        EXPECT_EQ(callback->GetAnchorCount(), 0u) << "the stopped solver's anchors go";
    }
}

TEST_F(PullSolverCallbackTest, AClickAnchorOffersOwnFeaturesWithin3OfTheGrabPoint)
{
    // Measured from the pin at x = 5. The body's hole at x = 4.2 is then 3.7 or 3.9 away, beyond 3
    // both times, which is why the near case expects 1 candidate and not 2.
    const float offsets[] = {2.9f, 3.1f};
    for (float offset : offsets)
    {
        InterfacePointer<ClickPullSolverCallback> callback =
            pull.world.scene->CreateClickPullSolverCallback();
        // The ray at x = 20 runs clear of the hole, so only the grab point matters here.
        auto solverAnchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
            AddClickAnchor(callback.Get(), Vector3(20.0f, 0.8f, 10.0f), Vector3(0, 0, -1),
                           Vector3(5.0f + offset, 0.8f, 0.0f)));
        ASSERT_TRUE(solverAnchor);
        EXPECT_EQ(callback->GetAnchor(0)->GetCandidates().GetList(ConnectionFieldKind::Axle).GetSize(),
                  offset < 3.0f ? 1u : 0u)
            << offset;
        pull.world.scene->StopSolver(false);
    }
}

TEST_F(PullSolverCallbackTest, AClickAnchorAimsAtTheFeatureUnderThePointer)
{
    InterfacePointer<ClickPullSolverCallback> callback = pull.world.scene->CreateClickPullSolverCallback();
    EXPECT_EQ(callback->GetStatus(), AnchorPhysicsSolverAnchor::AtRest) << "no anchor yet";
    // Given a recognisable translation, so that a refused GetConnections can be seen to leave the
    // result as it was.
    Scene::ConnectionResult untouched;
    untouched.transformation.SetTranslationMatrix(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(callback->GetConnections(untouched));
    EXPECT_EQ(untouched.transformation.GetTranslation(), Vector3(1.0f, 2.0f, 3.0f));

    // From here the ray along -z meets the hole's axis at x = 0, z = 0, although the body is
    // grabbed at x = 5.
    const Vector3 rayOrigin(0.0f, 0.8f, 10.0f);
    auto solverAnchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        AddClickAnchor(callback.Get(), rayOrigin, Vector3(0, 0, -1), Vector3(5.0f, 0.8f, 0.0f)));
    ASSERT_TRUE(solverAnchor);
    EXPECT_EQ(AddClickAnchor(callback.Get(), rayOrigin, Vector3(0, 0, -1), Vector3(5.0f, 0.8f, 0.0f)),
              nullptr)
        << "one grab per pull";
    const ClickPullSolverCallback::Anchor* anchor = callback->GetAnchor(0);
    EXPECT_EQ(anchor->GetTargetField().element, target);
    EXPECT_EQ(anchor->GetOwnField().element, pulled);
    EXPECT_NE(anchor->GetAligner(), nullptr) << "an axle pair is aligned at once";
    // The target has moved from the grab point at x = 5 over to the hole.
    const Vector3 aimedAt = solverAnchor->GetTargetTransformation().GetTranslation();
    EXPECT_NEAR(aimedAt.x, 0.0f, 0.0001f);
    EXPECT_NEAR(aimedAt.z, 0.0f, 0.0001f) << "on the hole's axis";

    // The callback has no state of its own to report here; it passes on that of the solver's
    // anchor.
    static_cast<FakeAnchorSolverAnchor*>(solverAnchor.Get())->state = AnchorPhysicsSolverAnchor::Reached;
    EXPECT_EQ(callback->GetStatus(), AnchorPhysicsSolverAnchor::Reached);

    // Pointing past everything: the target follows the ray at the grabbed point's depth.
    callback->PickAll(Vector3(20.0f, 0.8f, 10.0f), Vector3(0, 0, -1));
    EXPECT_TRUE(anchor->GetTargetField().IsNone());
    // The grabbed point at z = 0 lies 10 along the ray from z = 10, so the target is 10 along it
    // too: (20, 0.8, 0). With the ray turned round that depth would be -10, behind the pointer,
    // and the target is left alone.
    EXPECT_TRUE(IsNear(solverAnchor->GetTargetTransformation().GetTranslation(), Vector3(20.0f, 0.8f, 0.0f)));
    // Pointing away from the grabbed point: the target stays.
    callback->PickAll(Vector3(20.0f, 0.8f, 10.0f), Vector3(0, 0, 1));
    EXPECT_TRUE(IsNear(solverAnchor->GetTargetTransformation().GetTranslation(), Vector3(20.0f, 0.8f, 0.0f)));

    solverAnchor->Remove();
    EXPECT_EQ(callback->GetAnchorCount(), 0u);
    pull.world.scene->StopSolver(false);
}

} // namespace
} // namespace VARO::Testing
