#include "Physics/BulletPhysicsScene.h"

#include "Physics/BulletAnchorSolver.h"
#include "Physics/BulletMoveTogetherSolver.h"

#include "Base/Geometry/Vector3.h"
#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsSceneryElement.h"
#include "Physics/BulletPhysicsSnapshot.h"
#include "Physics/BulletSharedGeometryList.h"
#include "Physics/BulletSharedMargin.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace VARO {

namespace {

constexpr double slowStepMilliseconds = 2.0;

KitPart* BodyOf(BaseBrickPhysicsRigidElement* element)
{
    auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element);
    return kitElement ? kitElement->GetPart() : nullptr;
}

} // namespace

BulletPhysicsScene::BulletPhysicsScene(BaseBrickPhysics* creator) : BaseBrickPhysicsScene(creator)
{
    // Bricks stand still until a solver gives them gravity.
    universe.SetGravity(0, 0, 0);
}

BulletPhysicsScene::~BulletPhysicsScene()
{
    // A hinge solver's mirrors hold kit joints in this world: they go before it does.
    // So do the move-together joint and the anchors' holds.
    BaseBrickPhysicsSimulationSolver* active = GetActiveSimulationSolver();
    if (dynamic_cast<BaseBrickPhysicsBaseHingeSolver*>(active) ||
        dynamic_cast<BulletMoveTogetherSolver*>(active) || dynamic_cast<BulletAnchorSolver*>(active))
        StopSolver(false);
    while (marginShrinks > 0)
        SetSharedGeometryMargin(false);
}

BulletSharedGeometryList* BulletPhysicsScene::GetSharedGeometries() const
{
    auto* creator = dynamic_cast<BulletBrickPhysics*>(GetPhysics());
    return creator ? &creator->GetSharedGeometries() : nullptr;
}

void BulletPhysicsScene::SetSharedGeometryMargin(bool shrink)
{
    BulletSharedGeometryList* shared = GetSharedGeometries();
    if (!shared)
        return;
    if (shrink)
    {
        ++marginShrinks;
        shared->BeginShrink(-BulletSharedMargin::perSide);
    }
    else if (marginShrinks > 0)
    {
        --marginShrinks;
        shared->EndShrink();
    }
}

PhysicsSnapshot* BulletPhysicsScene::CreateSnapshot(BaseBrickPhysicsRigidElement* const* recorded, u32 count)
{
    std::vector<BulletPhysicsRigidElement*> kitElements;
    kitElements.reserve(count);
    for (u32 i = 0; i < count; ++i)
        if (auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(recorded[i]))
            kitElements.push_back(kitElement);
    auto* snapshot =
        new BulletPhysicsSnapshot(this, kitElements.data(), static_cast<u32>(kitElements.size()));
    AddSnapshot(snapshot);
    return snapshot;
}

void BulletPhysicsScene::RestoreSnapshot(PhysicsSnapshot* snapshot)
{
    auto* kitSnapshot = dynamic_cast<BulletPhysicsSnapshot*>(snapshot);
    // Another scene's snapshot names elements this scene does not hold.
    if (!kitSnapshot || kitSnapshot->GetScene() != this)
        return;
    // An element removed from the scene since may be gone altogether.
    for (const BulletPhysicsSnapshot::Entry& entry : kitSnapshot->GetEntries())
        if (GetElements().Contains(entry.element))
            entry.element->RestorePose(entry.pose, entry.transformation);
    universe.UpdateDynamicParts();
    if (BaseBrickPhysicsSimulationSolver* solver = GetActiveSimulationSolver())
        solver->OnSnapshotRestored();
}

void BulletPhysicsScene::AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D& transformation,
                                           u32 flags)
{
    scenery.push_back(Scenery{element, flags});
    if (auto* kitElement = dynamic_cast<BulletPhysicsSceneryElement*>(element))
        kitElement->AddToScene(this, transformation, flags);
    if (BaseBrickPhysicsSimulationSolver* solver = GetActiveSimulationSolver())
        solver->OnSceneryAdded();
}

void BulletPhysicsScene::RemoveSceneryElement(PhysicsSceneryElement* element)
{
    if (BaseBrickPhysicsSimulationSolver* solver = GetActiveSimulationSolver())
        solver->OnSceneryRemoved();
    if (auto* kitElement = dynamic_cast<BulletPhysicsSceneryElement*>(element))
        if (kitElement->GetSceneryScene() == this)
            kitElement->RemoveFromScene();
    std::erase_if(scenery, [element](const Scenery& entry) { return entry.element == element; });
}

u32 BulletPhysicsScene::CountSceneryElements(u32 mask)
{
    return static_cast<u32>(std::count_if(scenery.begin(), scenery.end(),
                                          [mask](const Scenery& entry) { return entry.flags & mask; }));
}

PhysicsSceneryElement* BulletPhysicsScene::GetSceneryElement(u32 index, u32 mask)
{
    for (const Scenery& entry : scenery)
        if ((entry.flags & mask) && index-- == 0)
            return entry.element;
    return nullptr;
}

void BulletPhysicsScene::SetGravity(const Vector3& gravity)
{
    universe.SetGravity(gravity.x, gravity.y, gravity.z);
}

void BulletPhysicsScene::EnableElementMotion(BaseBrickPhysicsRigidElement* element)
{
    if (KitPart* part = BodyOf(element))
        part->Freeze(false);
}

void BulletPhysicsScene::PrepareElementMove(BaseBrickPhysicsRigidElement* element)
{
    if (KitPart* part = BodyOf(element))
        part->Freeze(false);
}

void BulletPhysicsScene::FreezeElement(BaseBrickPhysicsRigidElement* element)
{
    KitPart* part = BodyOf(element);
    if (!part)
        return;
    part->SetControl(KitControl::Dynamic);
    part->SetLinearVelocity(0, 0, 0);
    part->SetAngularVelocity(0, 0, 0);
    part->Freeze(true);
}

void BulletPhysicsScene::ReleaseElement(BaseBrickPhysicsRigidElement* element)
{
    KitPart* part = BodyOf(element);
    if (!part)
        return;
    part->SetControl(KitControl::Static);
    part->Freeze(false);
}

void BulletPhysicsScene::StepPhysics(float timeStep)
{
    const KitStepTimes times = universe.Step(timeStep, collisionInStep);
    if (times.dynamics + times.collision > slowStepMilliseconds)
    {
        char line[160];
        std::snprintf(line, sizeof line,
                      "BulletPhysicsScene::StepPhysics: dt=%.3f, dynTime=%gms, collTime=%gms.",
                      static_cast<double>(timeStep), times.dynamics, times.collision);
        KitMessages::Write(KitMessageChannel::Message, line);
    }
    BaseBrickPhysicsScene::StepPhysics(timeStep);
}

} // namespace VARO
