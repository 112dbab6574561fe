/*
 * Checks interface lookup and reference counting on the physics objects. A Subject ties one object
 * to the identifiers it must answer, the exact pointer expected for each and a way to read its
 * count; CheckSubject then asks it for every identifier in AllIds, so an answer too many fails
 * just like a missing one. World supplies the scene and the two attached elements that many of the
 * objects need. The remaining tests look at the counts themselves: who holds them, what AddRef and
 * Release answer, and what the last release cleans up.
 */
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/BaseBrickPhysicsAnimatingSolver.h"
#include "PhysicsInterfaces/KitInterfaceIds.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsSceneDebugInfo.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "Support/FakePhysics/FakeSolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

const InterfaceId& BulletGeometryId()
{
    // Wrapped so that the table in AllIds can hold it as a function of the same type as the
    // others.
    return GetBulletPhysicsGeometryInterfaceId();
}

// Every identifier a caller might ask for.
const std::vector<std::pair<std::string, const InterfaceId& (*)()>>& AllIds()
{
    // Built on the first call and then shared. An interface that is not listed here is never asked
    // for, so a new one needs an entry before the check covers it. No subject lists IUnknown as
    // accepted, so every object has to refuse it.
    static const std::vector<std::pair<std::string, const InterfaceId& (*)()>> ids = {
        {"IUnknown", &IUnknown::GetInterfaceId},
        {"BrickPhysics", &BrickPhysics::GetInterfaceId},
        {"PhysicsScene", &PhysicsScene::GetInterfaceId},
        {"PhysicsSceneDebugInfo", &PhysicsSceneDebugInfo::GetInterfaceId},
        {"PhysicsSceneElement", &PhysicsSceneElement::GetInterfaceId},
        {"PhysicsRigidElement", &PhysicsRigidElement::GetInterfaceId},
        {"PhysicsSceneryElement", &PhysicsSceneryElement::GetInterfaceId},
        {"PhysicsPrimitiveElement", &PhysicsPrimitiveElement::GetInterfaceId},
        {"PhysicsConnection", &PhysicsConnection::GetInterfaceId},
        {"PhysicsBallConnection", &PhysicsBallConnection::GetInterfaceId},
        {"PhysicsHingeConnection", &PhysicsHingeConnection::GetInterfaceId},
        {"PhysicsSlideHingeConnection", &PhysicsSlideHingeConnection::GetInterfaceId},
        {"PhysicsFreeConnection", &PhysicsFreeConnection::GetInterfaceId},
        {"PhysicsGeometry", &PhysicsGeometry::GetInterfaceId},
        {"PhysicsGeometryBox", &PhysicsGeometryBox::GetInterfaceId},
        {"PhysicsGeometrySphere", &PhysicsGeometrySphere::GetInterfaceId},
        {"PhysicsGeometryCylinder", &PhysicsGeometryCylinder::GetInterfaceId},
        {"PhysicsGeometryCapsule", &PhysicsGeometryCapsule::GetInterfaceId},
        {"PhysicsGeometryConfigable", &PhysicsGeometryConfigable::GetInterfaceId},
        {"PhysicsGeometrySampledHeightField", &PhysicsGeometrySampledHeightField::GetInterfaceId},
        {"BulletPhysicsGeometry", &BulletGeometryId},
        {"PhysicsSolver", &PhysicsSolver::GetInterfaceId},
        {"AnimatePhysicsSolver", &AnimatePhysicsSolver::GetInterfaceId},
        {"MoveTogetherPhysicsSolver", &MoveTogetherPhysicsSolver::GetInterfaceId},
        {"AnchorPhysicsSolver", &AnchorPhysicsSolver::GetInterfaceId},
        {"AnchorPhysicsSolverAnchor", &AnchorPhysicsSolverAnchor::GetInterfaceId},
        {"PhysicsSolverCallback", &PhysicsSolverCallback::GetInterfaceId},
        {"AnchorPhysicsSolverCallback", &AnchorPhysicsSolverCallback::GetInterfaceId},
        {"PhysicsSnapshot", &PhysicsSnapshot::GetInterfaceId},
    };
    return ids;
}

// One object under test: what it answers, and how its count is read.
struct Subject
{
    // Not owned: the test that builds the subject keeps the object alive.
    IUnknown* asked;
    // The names must match those in AllIds, since an entry with any other name is never looked at.
    // The pointers are compared as void*, so each has to be cast to its interface first: with
    // several bases the address of a part can differ from that of the object.
    std::vector<std::pair<std::string, void*>> accepted;
    // A function, because the objects differ in how they show their count: the solvers through
    // Object, the rest through GetReferenceCount.
    std::function<u32()> count;
};

// A scene with two attached rigid elements, for the objects that need one.
struct World
{
    World()
    {
        // physics has its own initializer, so it is ready before this body runs.
        scene = InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
        first = InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(physics->CreateRigidElement());
        second = InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(physics->CreateRigidElement());
        scene->AddRigidElement(first.Get(), Matrix3D());
        scene->AddRigidElement(second.Get(), Matrix3D());
    }
    ~World()
    {
        // The elements leave the scene while every pointer is still held; after that the members
        // let go in reverse order: second, first, scene, physics.
        scene->RemoveRigidElement(first.Get());
        scene->RemoveRigidElement(second.Get());
    }

    InterfacePointer<FakeBrickPhysics> physics = InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    InterfacePointer<BaseBrickPhysicsScene> scene;
    InterfacePointer<BaseBrickPhysicsRigidElement> first;
    InterfacePointer<BaseBrickPhysicsRigidElement> second;
};

// Builds the subject for any of the four connection kinds. Each answers its own interface and the
// common PhysicsConnection. Here kindPart must already be cast to the kind's interface, because
// turning it into void* fixes the address that is compared later.
template <class Connection>
Subject ConnectionSubject(Connection* connection, const char* kindName, void* kindPart)
{
    return Subject{connection,
                   {{kindName, kindPart}, {"PhysicsConnection", static_cast<PhysicsConnection*>(connection)}},
                   [connection] { return connection->GetReferenceCount(); }};
}

void CheckSubject(const std::string& name, const Subject& subject)
{
    for (const auto& [idName, getId] : AllIds())
    {
        SCOPED_TRACE(name + " asked for " + idName);
        // Starts as a non-null value, so a refusal that forgets to write null into the answer is
        // caught below.
        void* answer = reinterpret_cast<void*>(1);
        const u32 before = subject.count();
        const u32 result = subject.asked->QueryInterface(getId(), &answer);
        // Stays null when the name is not accepted, and null is what selects the refusal branch.
        // An accepted entry must therefore never hold a null pointer, or the check would expect a
        // refusal.
        void* expected = nullptr;
        for (const auto& [acceptedName, pointer] : subject.accepted)
            if (acceptedName == idName)
                expected = pointer;
        if (expected)
        {
            EXPECT_EQ(result, InterfaceResult::Ok);
            EXPECT_EQ(answer, expected);
            EXPECT_EQ(subject.count(), before + 1);
            // Gives back the reference that QueryInterface just added, so each identifier starts
            // from the same count. It goes through asked instead of the answer, which works
            // because both count in the same object.
            static_cast<IUnknown*>(subject.asked)->Release();
        }
        else
        {
            EXPECT_EQ(result, InterfaceResult::NoInterface);
            EXPECT_EQ(answer, nullptr);
            EXPECT_EQ(subject.count(), before);
        }
    }
}

TEST(QueryInterfaceTest, EveryClassAnswersExactlyItsIdentifiersWithOneMoreReference)
{
    World world;
    FakePhysicsScene* scene = static_cast<FakePhysicsScene*>(world.scene.Get());
    const Vector3 axis(0, 1, 0);
    // At right angles to axis, as a zero direction for a turn about that axis.
    const Vector3 zero(-1, 0, 0);
    const Vector3 point;

    auto primitive = InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(
        world.physics->CreatePrimitiveElement(nullptr, 0, PhysicsElementDescription()));
    auto ball = InterfacePointer<PhysicsBallConnection>::Adopt(world.physics->CreateBallConnection(
        world.first.Get(), axis, zero, point, world.second.Get(), axis, zero, point));
    auto hinge = InterfacePointer<PhysicsHingeConnection>::Adopt(world.physics->CreateHingeConnection(
        world.first.Get(), axis, zero, point, world.second.Get(), axis, zero, point));
    auto slide = InterfacePointer<PhysicsSlideHingeConnection>::Adopt(world.physics->CreateSlideHingeConnection(
        world.first.Get(), axis, zero, point, world.second.Get(), axis, zero, point));
    auto free = InterfacePointer<PhysicsFreeConnection>::Adopt(
        world.physics->CreateFreeConnection(world.first.Get(), world.second.Get()));
    // No elements are needed to test the lookup, so the list is null and its length zero.
    auto snapshot = InterfacePointer<PhysicsSnapshot>::Adopt(scene->CreateSnapshot(nullptr, 0));

    auto* solver = new FakeSolver(scene, nullptr, nullptr);
    // A new solver starts with a count of zero. Without this reference the first accepted lookup
    // in CheckSubject would take the count to 1 and its Release back to 0, destroying the solver
    // in the middle of the test.
    static_cast<Object*>(solver)->AddRef();
    BaseBrickPhysicsRigidElement* falling[] = {world.first.Get()};
    auto animate = InterfacePointer<AnimatePhysicsSolver>::Adopt(scene->CreateAnimatingSolver(falling, 1, nullptr));
    // The pointer from CreateAnimatingSolver is only the animate interface; the object behind it,
    // needed for its count and both its parts, is fetched from the scene where it was just
    // installed.
    auto* animating = static_cast<BaseBrickPhysicsAnimatingSolver*>(scene->GetActiveSimulationSolver());

    // The subjects need the concrete objects, because the count and the cast to each interface
    // part are taken from them.
    auto* ballObject = static_cast<FakeBallConnection*>(ball.Get());
    auto* hingeObject = static_cast<FakeHingeConnection*>(hinge.Get());
    auto* slideObject = static_cast<FakeSlideHingeConnection*>(slide.Get());
    auto* freeObject = static_cast<FakeFreeConnection*>(free.Get());
    auto* snapshotObject = static_cast<FakeSnapshot*>(snapshot.Get());
    FakeBrickPhysics* physics = world.physics.Get();
    BaseBrickPhysicsRigidElement* rigid = world.first.Get();
    BaseBrickPhysicsPrimitiveElement* primitiveObject = primitive.Get();

    // The two solvers are asked through an interface part, as the parts are what callers hold, and
    // counted through Object. The lambdas capture plain pointers, so the owners declared above
    // must outlive this table. The rigid element answers its general PhysicsSceneElement interface
    // as well as its own.
    const std::vector<std::pair<std::string, Subject>> subjects = {
        {"BaseBrickPhysics",
         {physics, {{"BrickPhysics", static_cast<BrickPhysics*>(physics)}}, [physics] { return physics->GetReferenceCount(); }}},
        {"BaseBrickPhysicsScene",
         {scene, {{"PhysicsScene", static_cast<PhysicsScene*>(scene)}}, [scene] { return scene->GetReferenceCount(); }}},
        {"BaseBrickPhysicsPrimitiveElement",
         {primitiveObject,
          {{"PhysicsPrimitiveElement", static_cast<PhysicsPrimitiveElement*>(primitiveObject)}},
          [primitiveObject] { return primitiveObject->GetReferenceCount(); }}},
        {"BaseBrickPhysicsRigidElement",
         {rigid,
          {{"PhysicsRigidElement", static_cast<PhysicsRigidElement*>(rigid)},
           {"PhysicsSceneElement", static_cast<PhysicsSceneElement*>(rigid)}},
          [rigid] { return rigid->GetReferenceCount(); }}},
        {"BaseBrickPhysicsConnectionBall",
         ConnectionSubject(ballObject, "PhysicsBallConnection", static_cast<PhysicsBallConnection*>(ballObject))},
        {"BaseBrickPhysicsConnectionHinge",
         ConnectionSubject(hingeObject, "PhysicsHingeConnection", static_cast<PhysicsHingeConnection*>(hingeObject))},
        {"BaseBrickPhysicsConnectionSlideHinge",
         ConnectionSubject(slideObject, "PhysicsSlideHingeConnection",
                           static_cast<PhysicsSlideHingeConnection*>(slideObject))},
        {"BaseBrickPhysicsConnectionFree",
         ConnectionSubject(freeObject, "PhysicsFreeConnection", static_cast<PhysicsFreeConnection*>(freeObject))},
        {"BaseBrickPhysicsSimulationSolver",
         {solver->GetPhysicsSolverPart(),
          {{"PhysicsSolver", solver->GetPhysicsSolverPart()}},
          [solver] { return static_cast<u32>(static_cast<Object*>(solver)->GetRefCount()); }}},
        {"BaseBrickPhysicsAnimatingSolver",
         {animating->GetPhysicsSolverPart(),
          {{"AnimatePhysicsSolver", animating->GetAnimatePart()}, {"PhysicsSolver", animating->GetPhysicsSolverPart()}},
          [animating] { return static_cast<u32>(static_cast<Object*>(animating)->GetRefCount()); }}},
        {"BaseBrickPhysicsSnapshot",
         {snapshotObject,
          {{"PhysicsSnapshot", static_cast<PhysicsSnapshot*>(snapshotObject)}},
          [snapshotObject] { return snapshotObject->GetReferenceCount(); }}},
    };
    for (const auto& [name, subject] : subjects)
        CheckSubject(name, subject);

    // The animating solver answers through either of its parts alike.
    CheckSubject("BaseBrickPhysicsAnimatingSolver through its animate part",
                 {animating->GetAnimatePart(),
                  {{"AnimatePhysicsSolver", animating->GetAnimatePart()},
                   {"PhysicsSolver", animating->GetPhysicsSolverPart()}},
                  [animating] { return static_cast<u32>(static_cast<Object*>(animating)->GetRefCount()); }});
    // The two parts lie at different addresses, so the lookups through one and through the other
    // really start from different pointers and still have to give the same answers.
    EXPECT_NE(static_cast<void*>(animating->GetAnimatePart()), static_cast<void*>(animating->GetPhysicsSolverPart()));
    // Ends the animating solver in the scene; animate keeps its own reference until the test
    // returns.
    scene->StopSolver(false);
    // Matches the AddRef made right after the solver was created.
    static_cast<Object*>(solver)->Release();
}

// Counts and destruction of an object with its own count.
class CountedRigidElement : public FakeRigidElement
{
public:
    // The flag must outlive the element, because the destructor writes through this pointer.
    explicit CountedRigidElement(bool* destroyedFlag) : destroyed(destroyedFlag) {}
    ~CountedRigidElement() override { *destroyed = true; }

private:
    bool* destroyed;
};

TEST(QueryInterfaceTest, ANewObjectHoldsOneReferenceAndTheLastReleaseDestroysIt)
{
    bool destroyed = false;
    auto* element = new CountedRigidElement(&destroyed);
    // A new element starts with one reference, and both AddRef and Release answer the count after
    // the change: 1, then 2, 1 and 0.
    EXPECT_EQ(element->GetReferenceCount(), 1u);
    EXPECT_EQ(element->AddRef(), 2u);
    EXPECT_EQ(element->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(element->Release(), 0u);
    // After the release that answered 0 the element must not be touched, so its end is read from
    // the flag outside it.
    EXPECT_TRUE(destroyed);
}

TEST(QueryInterfaceTest, SolverInterfacesCountInTheirObjectAndAnswerTheUncountedValue)
{
    bool solverGone = false;
    struct WatchedSolver : FakeSolver
    {
        // Works without a scene, callback or journal, since nothing but the counting is used.
        WatchedSolver(bool* goneFlag) : FakeSolver(nullptr, nullptr, nullptr), gone(goneFlag) {}
        ~WatchedSolver() override { *gone = true; }
        bool* gone;
    };
    auto* solver = new WatchedSolver(&solverGone);
    PhysicsSolver* part = solver->GetPhysicsSolverPart();
    // The interface hides the real count: every AddRef and Release gives the same fixed answer, so
    // callers cannot draw anything from it.
    EXPECT_EQ(part->AddRef(), PhysicsSolver::UncountedAnswer);
    EXPECT_EQ(part->AddRef(), PhysicsSolver::UncountedAnswer);
    // Unlike a rigid element, a new solver starts from zero, so two calls through the interface
    // make exactly 2 in the object behind it.
    EXPECT_EQ(static_cast<Object*>(solver)->GetRefCount(), 2);
    EXPECT_EQ(part->Release(), PhysicsSolver::UncountedAnswer);
    EXPECT_FALSE(solverGone);
    EXPECT_EQ(part->Release(), PhysicsSolver::UncountedAnswer);
    // The second Release brings the count from 1 to 0 and destroys the whole solver through its
    // interface; neither part nor solver may be used after that.
    EXPECT_TRUE(solverGone);
}

TEST(QueryInterfaceTest, AConnectionLeavesItsSceneAndElementsWithItsLastReference)
{
    World world;
    const Vector3 axis(0, 1, 0);
    // Kept as a plain pointer that holds the one reference from creation, so the Release further
    // down is the last.
    PhysicsHingeConnection* hinge = world.physics->CreateHingeConnection(world.first.Get(), axis, Vector3(), Vector3(),
                                                                         world.second.Get(), axis, Vector3(), Vector3());
    auto* helper = static_cast<FakeHingeConnection*>(hinge);
    // Creation alone enters the hinge in four places: the scene's helpers, its dirty helpers and
    // the connection list of each element.
    EXPECT_EQ(world.scene->GetHelpers().GetSize(), 1u);
    EXPECT_TRUE(world.scene->GetDirtyHelpers().Contains(helper));
    EXPECT_EQ(world.first->GetConnections().GetSize(), 1u);
    EXPECT_EQ(world.second->GetConnections().GetSize(), 1u);

    // The hinge was never built, so it still waits on the dirty list. The last release has to
    // clear that entry as well as the other three, or the next flush would reach a joint that is
    // gone.
    hinge->Release();
    EXPECT_TRUE(world.scene->GetHelpers().IsEmpty());
    EXPECT_TRUE(world.scene->GetDirtyHelpers().IsEmpty());
    EXPECT_TRUE(world.first->GetConnections().IsEmpty());
    EXPECT_TRUE(world.second->GetConnections().IsEmpty());
}

} // namespace
} // namespace VARO
