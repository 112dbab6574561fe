#include "Physics/Kit/KitUniverse.h"

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitIntersectionCollector.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitPart.h"

#include <btBulletDynamicsCommon.h>

#include "Base/Clock.h"

#include <algorithm>
#include <bit>

namespace VARO {

namespace {

// Bullet's pools hold 4,096 manifolds and algorithms by default, written through when
// made: 6 MB for every scene in double precision, and the program keeps several scenes.
// Probes free theirs as they go, and a pool that runs out takes more from the heap.
btDefaultCollisionConstructionInfo SmallPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

} // namespace

KitUniverse::KitUniverse()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>(SmallPools())),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get()))
{
}

KitUniverse::~KitUniverse()
{
    while (!joints.empty())
        RemoveJoint(*joints.back());
    while (!parts.empty())
        RemovePart(*parts.back());
}

namespace {

void ApplySleeping(btRigidBody& body, bool enabled)
{
    body.setSleepingThresholds(KitUniverse::sleepingSpeed, KitUniverse::sleepingSpeed);
    if (enabled)
    {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0);
    }
    else
    {
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
}

} // namespace

void KitUniverse::SetAutomaticSleeping(bool enabled)
{
    automaticSleeping = enabled;
    for (KitPart* part : parts)
        ApplySleeping(*part->GetBody(), enabled);
}

void KitUniverse::AddPart(KitPart& part)
{
    if (part.universe == this)
        return;
    if (part.universe)
        part.universe->RemovePart(part);
    btRigidBody* body = part.GetBody();
    ApplySleeping(*body, automaticSleeping);
    world->addRigidBody(body);
    ++bodyEntries;
    part.universe = this;
    part.indexInUniverse = parts.size();
    parts.push_back(&part);
    KeepBroadphaseShallow(part);
}

// Bodies come in the order a model lists its bricks, each next to the last, and the
// broadphase's tree grows such leaves into a chain that every insertion and query walks
// until a step rebalances it (a row of 2000 bodies: 2000 deep). Rebuilt whenever the
// bodies have grown by an eighth, only the newest eighth can chain, for a cost that grows
// little faster than the bodies. Bodies also come back one by one whenever their motion
// changes (a hinge turn refreezes every body it moves); such a body lands beside its
// neighbours where the tree is shallow, and rebuilding the whole tree for it would make
// every turn cost as much as the model.
void KitUniverse::KeepBroadphaseShallow(const KitPart& added)
{
    ++addedSinceBalanced;
    if (addedSinceBalanced < std::max<size_t>(64, parts.size() / 8) || !LiesDeep(added))
        return;
    // Few leaves paired by trying every pair: Bullet's default tries 128, at a cubic cost.
    auto* trees = static_cast<btDbvtBroadphase*>(broadphase.get())->m_sets;
    trees[0].optimizeTopDown(8);
    trees[1].optimizeTopDown(8);
    addedSinceBalanced = 0;
}

// Twice a balanced tree's depth and some: deeper than that, the part hangs at the end of
// a chain.
bool KitUniverse::LiesDeep(const KitPart& part) const
{
    const auto* proxy = static_cast<const btDbvtProxy*>(part.GetBody()->getBroadphaseHandle());
    if (!proxy || !proxy->leaf)
        return true;
    const size_t balancedDepth = static_cast<size_t>(std::bit_width(parts.size()));
    size_t depth = 0;
    for (const btDbvtNode* node = proxy->leaf; node->parent; node = node->parent)
        ++depth;
    return depth > 2 * balancedDepth + 4;
}

u32 KitUniverse::GetBroadphaseDepth() const
{
    const btDbvt* trees = static_cast<const btDbvtBroadphase*>(broadphase.get())->m_sets;
    int depth = 0;
    for (int i = 0; i < 2; ++i)
        depth = std::max(depth, trees[i].m_root ? btDbvt::maxdepth(trees[i].m_root) : 0);
    return static_cast<u32>(depth);
}

void KitUniverse::RemovePart(KitPart& part)
{
    if (part.universe != this)
        return;
    const bool hadChange = part.indexInPending != KitPart::notPending;
    ForgetMotionChange(part);
    world->removeRigidBody(part.GetBody());
    part.universe = nullptr;
    KitPart* last = parts.back();
    parts[part.indexInUniverse] = last;
    last->indexInUniverse = part.indexInUniverse;
    parts.pop_back();
    if (hadChange)
        part.TakeMotion();
}

void KitUniverse::MarkMotionChanged(KitPart& part)
{
    if (part.indexInPending != KitPart::notPending)
        return;
    part.indexInPending = motionChanged.size();
    motionChanged.push_back(&part);
}

void KitUniverse::ForgetMotionChange(KitPart& part)
{
    if (part.indexInPending == KitPart::notPending)
        return;
    KitPart* last = motionChanged.back();
    motionChanged[part.indexInPending] = last;
    last->indexInPending = part.indexInPending;
    motionChanged.pop_back();
    part.indexInPending = KitPart::notPending;
}

// In the order the motions changed, as if each part had left the world and come back at
// once; a part whose body already moves so only wakes as coming back would wake it.
void KitUniverse::TakeMotionChanges()
{
    std::vector<KitPart*> changed;
    changed.swap(motionChanged);
    for (KitPart* part : changed)
        part->indexInPending = KitPart::notPending;
    for (KitPart* part : changed)
    {
        if (part->BodyHasMotion())
        {
            btRigidBody& body = *part->GetBody();
            ApplySleeping(body, automaticSleeping);
            if (body.isStaticObject())
                body.setActivationState(ISLAND_SLEEPING);
            continue;
        }
        RemovePart(*part);
        part->TakeMotion();
        AddPart(*part);
    }
}

void KitUniverse::UpdateBounds(KitPart& part)
{
    if (part.universe == this)
        world->updateSingleAabb(part.GetBody());
}

void KitUniverse::AddJoint(KitJoint& joint)
{
    if (joint.universe == this || !joint.HoldsParts())
        return;
    if (joint.universe)
        joint.universe->RemoveJoint(joint);
    joint.universe = this;
    joint.indexInUniverse = joints.size();
    joints.push_back(&joint);
    if (hasStepped)
        PutInWorld(joint);
}

// Its parts keep from colliding through the joint itself (KitPart::HasJointWith), from the
// moment it joins the universe.
void KitUniverse::PutInWorld(KitJoint& joint)
{
    world->addConstraint(joint.GetConstraint(), false);
    joint.inWorld = true;
    ++jointsInWorld;
}

// The last joint takes the leaving one's place, as in Bullet's own list, so that both list
// the joints the world holds in the same order.
void KitUniverse::RemoveJoint(KitJoint& joint)
{
    if (joint.universe != this)
        return;
    if (joint.inWorld)
    {
        world->removeConstraint(joint.GetConstraint());
        // With none left in the world, the joints that come wait for the next step again: a
        // model loaded into a scene that once ran a solver costs no more than in a new one.
        if (--jointsInWorld == 0)
            hasStepped = false;
    }
    joint.inWorld = false;
    joint.universe = nullptr;
    KitJoint* last = joints.back();
    joints[joint.indexInUniverse] = last;
    last->indexInUniverse = joint.indexInUniverse;
    joints.pop_back();
}

// Joints wait outside the world until it first steps; they go in then, in the order they
// came, as if each had gone in as it came.
void KitUniverse::PutJointsInWorld()
{
    hasStepped = true;
    for (KitJoint* joint : joints)
        if (!joint->inWorld)
            PutInWorld(*joint);
}

namespace {

// The dynamics pass runs on the contacts the collision pass left.
void KeepContacts(btBroadphasePair&, btCollisionDispatcher&, const btDispatcherInfo&) {}

double MillisecondsSince(u64 startMicroseconds)
{
    return static_cast<double>(Clock::NowMicroseconds() - startMicroseconds) / 1000.0;
}

} // namespace

KitStepTimes KitUniverse::Step(double timeStep, bool collide)
{
    PutJointsInWorld();
    TakeMotionChanges();
    // Bullet moves kinematic bodies only where they are put: motorised parts are carried by
    // their velocities here, and Bullet takes the velocities back from the move.
    for (KitPart* part : parts)
    {
        if (part->GetControl() != KitControl::Motorised || part->IsFrozen())
            continue;
        btRigidBody* body = part->GetBody();
        btTransform moved;
        btTransformUtil::integrateTransform(body->getWorldTransform(), body->getLinearVelocity(),
                                            body->getAngularVelocity(), timeStep, moved);
        body->setWorldTransform(moved);
    }
    for (KitUpdateSubscriber* subscriber : std::vector<KitUpdateSubscriber*>(subscribers))
        subscriber->Update();

    KitStepTimes times;
    const u64 collisionStart = Clock::NowMicroseconds();
    if (collide)
        world->performDiscreteCollisionDetection();
    else
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
            dispatcher->getManifoldByIndexInternal(i)->clearManifold();
    times.collision = MillisecondsSince(collisionStart);

    const u64 dynamicsStart = Clock::NowMicroseconds();
    const btNearCallback collisionPass = dispatcher->getNearCallback();
    dispatcher->setNearCallback(KeepContacts);
    world->stepSimulation(timeStep, 0, timeStep);
    dispatcher->setNearCallback(collisionPass);
    times.dynamics = MillisecondsSince(dynamicsStart);
    return times;
}

bool KitUniverse::HasContactDeeperThan(double depth) const
{
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < manifold->getNumContacts(); ++j)
            if (-manifold->getContactPoint(j).getDistance() > depth)
                return true;
    }
    return false;
}

void KitUniverse::AddUpdateSubscriber(KitUpdateSubscriber& subscriber)
{
    if (std::find(subscribers.begin(), subscribers.end(), &subscriber) == subscribers.end())
        subscribers.push_back(&subscriber);
}

void KitUniverse::RemoveUpdateSubscriber(KitUpdateSubscriber& subscriber)
{
    std::erase(subscribers, &subscriber);
}

void KitUniverse::UpdateDynamicParts()
{
    world->updateAabbs();
}

void KitUniverse::SetGravity(double x, double y, double z)
{
    world->setGravity(btVector3(x, y, z));
}

void KitUniverse::GetGravity(double& x, double& y, double& z) const
{
    const btVector3 gravity = world->getGravity();
    x = gravity.x();
    y = gravity.y();
    z = gravity.z();
}

KitIntersection KitUniverse::Intersect(const KitCollisionGeometry& first,
                                       const KitCollisionGeometry& second) const
{
    if (first.GetState() != KitGeometryState::Enabled || second.GetState() != KitGeometryState::Enabled)
        return {};
    KitIntersectionCollector collector;
    world->contactPairTest(first.GetCollisionObject(), second.GetCollisionObject(), collector);
    return collector.result;
}

} // namespace VARO
