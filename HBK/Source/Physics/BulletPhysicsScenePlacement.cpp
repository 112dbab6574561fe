/*
 * Answers whether shapes or bodies collide with what stands in the scene's kit world. The two
 * insertion tests stop the solver, build temporary probe geometries from primitive elements
 * through BulletPhysicsSceneProbes and place them, while CheckCollision tests the bodies that
 * rigid elements already have. Both routes end in KitProbeOperations::Intersect on the universe,
 * which reports to a BulletContactCollector, and the collector's Collides gives the verdict. The
 * probes point into tables owned by the BulletPhysicsSceneProbes object, so that object has to
 * outlive them.
 */
#include "Base/String.h"
#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Physics/BulletContactCollector.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/BulletPhysicsSceneProbes.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitProbeOperations.h"

#include <memory>

namespace VARO {

namespace {

// Probe shapes are gathered in composites of this many.
constexpr u32 compositeCapacity = 16;
// From this many elements on, accepted shapes are grouped.
constexpr u32 groupedFrom = 33;

// The sampler is built on the first call and shared by all later ones.
TimeSampler& PlacementSampler()
{
    static TimeSampler sampler(String("BulletPhysicsScene::TestInsertPrimitiveElements"), false);
    return sampler;
}

// A call with text alone picks this overload over the template, so the text is written as it
// stands and not read as a format.
void TracePlacement(const char* text)
{
    KitMessages::Write(KitMessageChannel::Message, text);
}

// Arguments go on to the formatter unchecked, which is why callers cast counts to int to match %d.
template <class... Arguments> void TracePlacement(const char* format, Arguments... arguments)
{
    KitMessages::WriteFormatted(KitMessageChannel::Message, format, arguments...);
}

// Gives null for a null element, for one of another class and for a rigid element that has no
// body, so callers need a single check.
KitPart* BodyOfBulletPhysicsScenePlacement(BaseBrickPhysicsRigidElement* element)
{
    auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element);
    return kitElement ? kitElement->GetPart() : nullptr;
}

// Gathers shapes in composites of compositeCapacity, each handed to the probe once full (or
// at the end), so that the probe's bounds tree gets each where it stands.
class ProbeGrouping
{
public:
    explicit ProbeGrouping(KitCollisionGeometry& target) : probe(target) {}

    // With 40 shapes, two composites of 16 reach the probe from here and the last 8 wait for
    // Finish. Handing over a full group leaves the pointer null, which makes the next call start a
    // new composite.
    void Add(std::unique_ptr<KitCollisionGeometry> shape)
    {
        if (!group)
            group = std::make_unique<KitCollisionGeometry>(compositeCapacity);
        group->AddChild(std::move(shape));
        if (group->GetChildCount() == compositeCapacity)
            probe.AddChild(std::move(group));
    }

    // Has to follow the last Add, or a partly filled composite would be dropped untested. Does
    // nothing when no shapes came or their number was a multiple of 16.
    void Finish()
    {
        if (group)
            probe.AddChild(std::move(group));
    }

private:
    KitCollisionGeometry& probe;
    // The composite being filled, null between composites.
    std::unique_ptr<KitCollisionGeometry> group;
};

} // namespace

// Tests the candidates in order, each at its own transformation, and ends at the first collision
// or when the progress callback asks to stop. The arrays tested and transformations run in
// parallel and need count entries each.
PlacementTest BulletPhysicsScene::TestInsertPrimitiveElements(u32 count,
                                                              BaseBrickPhysicsPrimitiveElement* const* tested,
                                                              const Matrix3D* transformations,
                                                              PhysicsCollisionCallback* collisions,
                                                              PhysicsProgressCallback* progress)
{
    if (count == 0)
        return PlacementTest::Free;
    StopSolver(false);
    TimeSamplerScope timed(PlacementSampler());
    TracePlacement("BulletPhysicsScene::TestInsertPrimitiveElements start, cg count = %d",
                   static_cast<int>(universe.GetPartCount()));

    BulletContactCollector collector(collisions, BulletContactCollector::placementTolerance);
    // Declared first: the accepted probes stand for its composites.
    BulletPhysicsSceneProbes probes(shapeSets);
    KitGeometrySet accepted;
    // Decided by the number of candidates, not of accepted ones: 32 are kept singly, 33 are
    // gathered in composites.
    const bool grouped = count >= groupedFrom;
    bool stopped = false;
    for (u32 i = 0; i < count; ++i)
    {
        auto* element = dynamic_cast<BulletPhysicsPrimitiveElement*>(tested[i]);
        std::unique_ptr<KitCollisionGeometry> elementProbe = element ? probes.Make(*element) : nullptr;
        // Elements of another class or without a shape composite are passed over, and progress is
        // not reported for them.
        if (!elementProbe)
            continue;
        const KitTransform placed = KitTransform::FromMatrix(transformations[i]);
        elementProbe->SetTransform(placed);
        TracePlacement(
            "BulletPhysicsScene::TestInsertPrimitiveElements collision with body at %.3f %.3f %.3f",
            placed.m[12], placed.m[13], placed.m[14]);
        // Passing the accepted probes along with the universe lets a candidate meet those placed
        // before it, not only the bodies already in the scene.
        KitProbeOperations::Intersect(universe, *elementProbe, &accepted, collector);
        if (collector.Collides())
        {
            TracePlacement(
                "IntersectionFound in BulletPhysicsScene::TestInsertPrimitiveElements found collision, "
                "collector "
                "collides = %d",
                1);
            break;
        }
        // Asked only after element i has passed its test, so a collision takes precedence over a
        // stop. Without a callback the loop can't be stopped this way.
        if (progress && !progress->Progress(i, count))
        {
            TracePlacement(
                "IntersectionFound in BulletPhysicsScene::TestInsertPrimitiveElements: stopped by Physics "
                "progress "
                "call back.");
            stopped = true;
            break;
        }
        // A refused element has been tested but is not accepted, so later candidates are not held
        // against it.
        if (collisions && collisions->IsRefused(tested[i]))
            continue;
        if (grouped)
            accepted.AddGrouped(std::move(elementProbe), compositeCapacity);
        else
            accepted.Add(std::move(elementProbe));
    }
    TracePlacement("BulletPhysicsScene::TestInsertPrimitiveElements end, cg count = %d",
                   static_cast<int>(universe.GetPartCount()));
    if (collector.Collides())
        return PlacementTest::Collides;
    return stopped ? PlacementTest::Stopped : PlacementTest::Free;
}

// Returns true when the other scene fits, the opposite sense to CheckCollision. False also covers
// a null or unsuitable scene, this scene itself and a scene that yields no shapes.
bool BulletPhysicsScene::TestInsertScene(PhysicsScene* other, const Matrix3D& transformation,
                                         PhysicsCollisionCallback* collisions)
{
    StopSolver(false);
    auto* otherScene = dynamic_cast<BaseBrickPhysicsScene*>(other);
    if (!otherScene || otherScene == this)
        return false;

    // The other scene's shapes where its bodies stand, in one probe moved by transformation.
    BulletPhysicsSceneProbes probes(shapeSets);
    // Declared after probes so that it is destroyed first, as its shapes refer to entry tables
    // that probes owns.
    KitCollisionGeometry sceneProbe(0u);
    ProbeGrouping grouping(sceneProbe);
    for (BaseBrickPhysicsRigidElement* rigid : otherScene->GetElements())
    {
        Matrix3D rigidWorld;
        rigid->GetTransformation(rigidWorld);
        const KitTransform rigidPlacement = KitTransform::FromMatrix(rigidWorld);
        for (BaseBrickPhysicsPrimitiveElement* primitive : rigid->GetPrimitives())
        {
            auto* element = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive);
            std::unique_ptr<KitCollisionGeometry> shape = element ? probes.Make(*element) : nullptr;
            if (!shape)
                continue;
            // The primitive's place within its body is applied first, then the body's place in the
            // other scene; sceneProbe's own transform comes on top. With pure shifts along x of 1,
            // 10 and 100, the shape is tested at 111.
            shape->SetTransform(rigidPlacement * KitTransform::FromMatrix(element->GetTransformation()));
            grouping.Add(std::move(shape));
        }
    }
    // Needed before the count below: with 5 shapes nothing has reached sceneProbe until now, and
    // the scene would pass for empty.
    grouping.Finish();
    if (sceneProbe.GetChildCount() == 0)
        return false;

    BulletContactCollector collector(collisions, BulletContactCollector::placementTolerance);
    sceneProbe.SetTransform(KitTransform::FromMatrix(transformation));
    // No accepted set is given, since the whole scene is tested as one probe.
    KitProbeOperations::Intersect(universe, sceneProbe, nullptr, collector);
    if (collector.Collides())
        TracePlacement(
            "IntersectionFound in BulletPhysicsScene::TestInsertScene found collision, collector collides "
            "= %d",
            1);
    return !collector.Collides();
}

bool BulletPhysicsScene::CheckCollision(const BasicArray<ActiveRigidElement>& records)
{
    return CheckCollision(records, nullptr);
}

// Works in two passes, and returns true at the first collision of a record's own body or of one
// attached to it.
bool BulletPhysicsScene::CheckCollision(const BasicArray<ActiveRigidElement>& records,
                                        PhysicsCollisionCallback* allowed)
{
    if (records.IsEmpty())
        return false;
    // Solvers move bodies without the world noticing; the broadphase must see them where
    // they stand now.
    for (const ActiveRigidElement& record : records)
    {
        // Bounds are refreshed for all records before any test, because the first body tested may
        // meet one from a later record, which would otherwise still be found at its old place.
        if (KitPart* part = BodyOfBulletPhysicsScenePlacement(record.element))
            universe.UpdateBounds(*part);
        for (const TransformedElement& attached : record.attached)
        {
            if (KitPart* part = BodyOfBulletPhysicsScenePlacement(attached.element))
                universe.UpdateBounds(*part);
        }
    }

    // One collector serves all records, which works because the first collision ends the check.
    BulletContactCollector collector(allowed, BulletContactCollector::checkTolerance);
    for (const ActiveRigidElement& record : records)
    {
        if (KitPart* part = BodyOfBulletPhysicsScenePlacement(record.element))
        {
            KitProbeOperations::Intersect(universe, *part, collector);
            if (collector.Collides())
            {
                TracePlacement("BulletPhysicsScene::CheckCollision: collision found with parent.");
                return true;
            }
        }
        for (const TransformedElement& attached : record.attached)
        {
            // An attached element without a kit body is skipped, and the rest of the record is
            // still tested.
            KitPart* part = BodyOfBulletPhysicsScenePlacement(attached.element);
            if (!part)
                continue;
            KitProbeOperations::Intersect(universe, *part, collector);
            if (collector.Collides())
            {
                TracePlacement("BulletPhysicsScene::CheckCollision: collision found with child.");
                return true;
            }
        }
        TracePlacement("BulletPhysicsScene::CheckCollision: no collision, cgcount=%d.",
                       static_cast<int>(universe.GetPartCount()));
    }
    return false;
}

} // namespace VARO
