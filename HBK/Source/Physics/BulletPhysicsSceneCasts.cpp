// The hit test of dragged bricks and the swept casts of a physics scene on Bullet. The
// probe and the swept shapes never enter the world: each question is asked of the shapes
// whose bounds they reach, pair by pair, so that the answer knows which shapes met.

#include "Base/Geometry/Vector3.h"
#include "Base/String.h"
#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/BulletPhysicsSceneryElement.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"

#include <cmath>

namespace VARO {

namespace {

// Two bricks that touch overlap by twice the 0.007 every shape is made larger. The sizes
// are single precision: touching shapes may overlap by a few millionths more than that.
constexpr double HitTestTolerance = static_cast<double>(0.014f) + 1e-6;
constexpr u32 ProbeCompositeCapacity = 16;
constexpr u32 BrickShapeKind = 0;
constexpr u32 TerrainShapeKind = 4;

TimeSampler& GetHitTestSampler()
{
    static TimeSampler sampler(String("BulletPhysicsScene::HitTest"), false);
    return sampler;
}

template <class... Values> void Log(const char* format, Values... values)
{
    KitMessages::WriteFormatted(KitMessageChannel::Message, format, values...);
}

KitBounds Union(const KitBounds& a, const KitBounds& b)
{
    KitBounds both;
    for (int i = 0; i < 3; ++i)
    {
        both.min[i] = std::fmin(a.min[i], b.min[i]);
        both.max[i] = std::fmax(a.max[i], b.max[i]);
    }
    return both;
}

double Length(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

PhysicsCollisionVolume VolumeOf(BaseBrickPhysicsPrimitiveElement* element, u32 index)
{
    PhysicsCollisionVolume volume;
    volume.element = element;
    volume.volume = index;
    return volume;
}

bool BodyReaches(const KitPart& part, const KitBounds& bounds)
{
    return part.GetGeometryCount() > 0 && KitCastOperations::GetBounds(part).Overlaps(bounds);
}

// Fresh geometries of an element's enabled shapes at world (its element's place), not
// the shapes' own: those stand in bodies.
template <class Receive>
void MakeShapeGeometries(BulletPhysicsPrimitiveElement& element, const KitTransform& world, Receive receive)
{
    for (u32 i = 0; i < element.GetShapeCount(); ++i)
    {
        BulletPhysicsBrickPlacedGeometry& shape = element.GetPlacedShape(i);
        if (!shape.IsEnabled())
            continue;
        std::unique_ptr<KitCollisionGeometry> geometry = BulletCollisionGeometryMaker::Make(
            *shape.GetGeometry(), shape.GetConfiguration(), shape.GetPlacement());
        if (geometry->GetState() != KitGeometryState::Enabled)
            continue;
        geometry->SetTransform(world * geometry->GetTransform());
        receive(std::move(geometry), i, shape.GetKind());
    }
}

u32 CountGeometries(const KitPart* part)
{
    return part ? part->GetGeometryCount() : 0;
}

} // namespace

u32 BulletPhysicsScene::CountCollisionGeometries()
{
    u32 count = 0;
    for (BaseBrickPhysicsRigidElement* element : GetElements())
        if (auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element))
            count += CountGeometries(kitElement->GetPart());
    for (const Scenery& entry : scenery)
        if (auto* kitElement = dynamic_cast<BulletPhysicsSceneryElement*>(entry.element))
            count += CountGeometries(kitElement->GetPart());
    return count;
}

void BulletPhysicsScene::CollectShapes(const KitBounds& bounds, std::vector<CastShape>& out)
{
    auto take = [&](const KitPart& part, BulletPhysicsPlacedGeometry& shape,
                    BaseBrickPhysicsPrimitiveElement* owner, u32 index,
                    const BulletShapeCollisionFilter* filter) {
        KitCollisionGeometry* geometry = shape.GetCollisionGeometry();
        if (!shape.IsEnabled() || !geometry || geometry->GetPart() != &part ||
            geometry->GetState() != KitGeometryState::Enabled)
            return;
        CastShape found;
        found.geometry = geometry;
        found.element = owner;
        found.index = index;
        found.kind = shape.GetKind();
        found.filter = filter;
        found.world = KitCastOperations::GetWorldTransform(*geometry);
        found.bounds = KitCastOperations::GetBounds(*geometry, found.world);
        if (found.bounds.Overlaps(bounds))
            out.push_back(found);
    };
    std::vector<BulletPhysicsPrimitiveElement*> reachedElements;
    for (BaseBrickPhysicsRigidElement* element : GetElements())
    {
        auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element);
        KitPart* part = kitElement ? kitElement->GetPart() : nullptr;
        if (!part || !BodyReaches(*part, bounds))
            continue;
        if (kitElement->GetPrimitives().GetSize() >= BulletBodyShapeIndex::SmallestIndexedBody)
        {
            // A cast reaches a few of a big body's elements; looking at each costs as much
            // as a whole model's casts.
            reachedElements.clear();
            kitElement->GetShapeIndex().FindElements(*kitElement, *part, bounds, reachedElements);
            for (BulletPhysicsPrimitiveElement* kitPrimitive : reachedElements)
                CollectElementShapes(*part, *kitPrimitive, bounds, out);
            continue;
        }
        for (BaseBrickPhysicsPrimitiveElement* primitive : kitElement->GetPrimitives())
        {
            if (auto* kitPrimitive = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive))
                CollectElementShapes(*part, *kitPrimitive, bounds, out);
        }
    }
    for (const Scenery& entry : scenery)
    {
        auto* kitElement = dynamic_cast<BulletPhysicsSceneryElement*>(entry.element);
        KitPart* part = kitElement ? kitElement->GetPart() : nullptr;
        if (!part || !BodyReaches(*part, bounds))
            continue;
        for (u32 i = 0; i < kitElement->GetShapeCount(); ++i)
            take(*part, kitElement->GetPlacedShape(i), nullptr, i, &kitElement->GetFilter());
    }
}

void BulletPhysicsScene::CollectElementShapes(const KitPart& part, BulletPhysicsPrimitiveElement& element,
                                              const KitBounds& bounds, std::vector<CastShape>& out)
{
    // The element's shapes stand in the body as the children of its shared set, placed
    // where the element stands.
    KitCollisionGeometry* shown = element.GetBodyGeometry();
    const KitCollisionGeometry* set = shown ? shown->GetShared() : nullptr;
    if (!set || shown->GetPart() != &part)
        return;
    const KitTransform elementWorld = KitCastOperations::GetWorldTransform(*shown);
    if (!KitCastOperations::GetBounds(*shown, elementWorld).Overlaps(bounds))
        return;
    for (u32 entry = 0; entry < set->GetChildCount(); ++entry)
    {
        KitCollisionGeometry* geometry = set->GetChild(entry);
        const auto* shape = static_cast<const BulletPhysicsBrickPlacedGeometry*>(
            static_cast<BulletPhysicsPlacedGeometry*>(shown->GetEntryUserData(entry)));
        if (!shape || geometry->GetState() != KitGeometryState::Enabled)
            continue;
        CastShape found;
        found.geometry = geometry;
        found.element = &element;
        found.index = shape->GetIndex();
        found.kind = shape->GetKind();
        found.filter = &element.GetFilter();
        found.world = elementWorld * geometry->GetTransform();
        found.bounds = KitCastOperations::GetBounds(*geometry, found.world);
        if (found.bounds.Overlaps(bounds))
            out.push_back(found);
    }
}

bool BulletPhysicsScene::IsCastPairTested(const CastShape& moving, const CastShape& other, CastFilter filter,
                                          PhysicsCollisionCallback* collisions)
{
    if (filter == CastFilter::Terrain)
        return moving.kind == TerrainShapeKind || other.kind == TerrainShapeKind;
    if (filter == CastFilter::Element && moving.element && other.element && moving.kind == BrickShapeKind &&
        other.kind == BrickShapeKind)
    {
        if (moving.element == other.element)
            return false;
        if (collisions && collisions->IsAllowed(VolumeOf(moving.element, moving.index),
                                                VolumeOf(other.element, other.index)) != 0)
            return false;
    }
    if (!moving.filter || !other.filter)
        return true;
    return !moving.filter->Ignores(other.filter);
}

bool BulletPhysicsScene::SweepShapes(std::vector<CastShape>& moving, const double displacement[3],
                                     CastFilter filter, PhysicsCollisionCallback* collisions,
                                     double& timeOfImpact)
{
    if (moving.empty())
        return false;
    KitBounds reach;
    for (size_t i = 0; i < moving.size(); ++i)
    {
        moving[i].bounds = KitCastOperations::GetBounds(*moving[i].geometry, moving[i].world);
        moving[i].bounds.Sweep(displacement);
        reach = i == 0 ? moving[i].bounds : Union(reach, moving[i].bounds);
    }
    std::vector<CastShape> met;
    CollectShapes(reach, met);
    bool found = false;
    double earliest = 1.0;
    for (const CastShape& shape : moving)
    {
        for (const CastShape& other : met)
        {
            if (!shape.bounds.Overlaps(other.bounds) || !IsCastPairTested(shape, other, filter, collisions))
                continue;
            double impact = 1.0;
            if (KitCastOperations::Sweep(*shape.geometry, shape.world, displacement, *other.geometry,
                                         other.world, impact) &&
                impact <= earliest)
            {
                found = true;
                earliest = impact;
            }
        }
    }
    if (found)
        timeOfImpact = earliest;
    return found;
}

bool BulletPhysicsScene::BeginHitTest(PhysicsScene* other)
{
    Log("BulletPhysicsScene::BeginHitTest, space contains %d cg\n",
        static_cast<int>(CountCollisionGeometries()));
    StopSolver(false);
    // An unpaired begin must not leave the last drag's probe behind.
    if (probe)
        EndHitTest();
    probe = std::make_unique<KitPart>();
    probe->SetControl(KitControl::Dynamic);
    probe->SetMass(1.0);
    auto* otherScene = dynamic_cast<BaseBrickPhysicsScene*>(other);
    if (!otherScene)
        return false;
    KitCollisionGeometry* composite = nullptr;
    for (BaseBrickPhysicsRigidElement* element : otherScene->GetElements())
    {
        auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element);
        if (!kitElement)
            continue;
        const KitTransform rigidPose = kitElement->GetPose();
        for (BaseBrickPhysicsPrimitiveElement* primitive : kitElement->GetPrimitives())
        {
            auto* kitPrimitive = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive);
            if (!kitPrimitive)
                continue;
            // Each shape where it stands in the other scene, relative to the probe.
            const KitTransform place =
                rigidPose * KitTransform::FromMatrix(kitPrimitive->GetTransformation());
            MakeShapeGeometries(*kitPrimitive, place,
                                [&](std::unique_ptr<KitCollisionGeometry> geometry, u32 index, u32 kind) {
                                    if (!composite || composite->IsFull())
                                    {
                                        auto made =
                                            std::make_unique<KitCollisionGeometry>(ProbeCompositeCapacity);
                                        composite = made.get();
                                        probe->AddOwnedGeometry(std::move(made));
                                    }
                                    CastShape shape;
                                    shape.geometry = geometry.get();
                                    shape.element = kitPrimitive;
                                    shape.index = index;
                                    shape.kind = kind;
                                    shape.filter = &kitPrimitive->GetFilter();
                                    probeShapes.push_back(shape);
                                    composite->AddChild(std::move(geometry));
                                });
        }
    }
    if (probeShapes.empty())
        return false;
    probe->UpdateGeometry();
    return true;
}

bool BulletPhysicsScene::HitTest(const Matrix3D& transformation, PhysicsCollisionCallback* collisions)
{
    TimeSamplerScope timed(GetHitTestSampler());
    // Without a probe (none begun, or a cast scene without shapes) nothing can collide.
    if (!probe || probeShapes.empty())
        return true;
    probe->SetTransform(KitTransform::FromMatrix(transformation));
    KitBounds reach;
    for (size_t i = 0; i < probeShapes.size(); ++i)
    {
        CastShape& shape = probeShapes[i];
        shape.world = KitCastOperations::GetWorldTransform(*shape.geometry);
        shape.bounds = KitCastOperations::GetBounds(*shape.geometry, shape.world);
        reach = i == 0 ? shape.bounds : Union(reach, shape.bounds);
    }
    const Vector3& at = transformation.GetTranslation();
    Log("BulletPhysicsRigidElement::HitTest at: %.3f %.3f %.3f\n", at.x, at.y, at.z);

    std::vector<CastShape> near;
    CollectShapes(reach, near);
    bool collides = false;
    for (const CastShape& shape : probeShapes)
    {
        for (const CastShape& other : near)
        {
            if (!shape.bounds.Overlaps(other.bounds) ||
                !IsCastPairTested(shape, other, CastFilter::Bricks, nullptr))
                continue;
            const KitIntersection contact =
                KitCastOperations::Intersect(*shape.geometry, shape.world, *other.geometry, other.world);
            if (contact.contactCount == 0 || contact.deepestPenetration <= HitTestTolerance)
                continue;
            collides = !collisions || !shape.element || !other.element || shape.kind != BrickShapeKind ||
                       other.kind != BrickShapeKind ||
                       collisions->IsAllowed(VolumeOf(shape.element, shape.index),
                                             VolumeOf(other.element, other.index)) == 0;
            if (collides)
                break;
        }
        if (collides)
            break;
    }
    if (collides)
        Log("IntersectionFound in BulletPhysicsScene::HitTest found collision, collector collides = %d\n", 1);
    return !collides;
}

bool BulletPhysicsScene::EndHitTest()
{
    probeShapes.clear();
    probe.reset();
    Log("BulletPhysicsScene::EndHitTest, space contains %d cg\n",
        static_cast<int>(CountCollisionGeometries()));
    return true;
}

bool BulletPhysicsScene::TerrainCastScene(const Matrix3D& start, const Vector3& target, float* distance,
                                          bool ray)
{
    const Vector3& from = start.GetTranslation();
    const double displacement[3] = {static_cast<double>(target.x) - from.x,
                                    static_cast<double>(target.y) - from.y,
                                    static_cast<double>(target.z) - from.z};
    const double length = Length(displacement);
    if (ray)
    {
        const double origin[3] = {from.x, from.y, from.z};
        const double end[3] = {target.x, target.y, target.z};
        KitBounds segment;
        for (int i = 0; i < 3; ++i)
        {
            segment.min[i] = std::fmin(origin[i], end[i]);
            segment.max[i] = std::fmax(origin[i], end[i]);
        }
        std::vector<CastShape> met;
        CollectShapes(segment, met);
        bool hit = false;
        double nearest = 1.0;
        for (const CastShape& shape : met)
        {
            // Only terrain stops a ray.
            double fraction = 1.0;
            if (shape.kind == TerrainShapeKind &&
                KitCastOperations::CastRay(origin, end, *shape.geometry, shape.world, fraction) &&
                fraction <= nearest)
            {
                hit = true;
                nearest = fraction;
            }
        }
        if (hit && distance)
            *distance = static_cast<float>(nearest * length);
        return hit;
    }

    if (!probe || probeShapes.empty())
        return false;
    probe->SetTransform(KitTransform::FromMatrix(start));
    for (CastShape& shape : probeShapes)
        shape.world = KitCastOperations::GetWorldTransform(*shape.geometry);
    Log("BulletPhysicsScene::TerrainCastScene collision with body at %.3f %.3f %.3f, at vel %.3f %.3f %.3f\n",
        from.x, from.y, from.z, displacement[0], displacement[1], displacement[2]);
    double impact = 1.0;
    const bool found = SweepShapes(probeShapes, displacement, CastFilter::Terrain, nullptr, impact);
    if (found)
        Log("IntersectionFound in BulletPhysicsScene::TerrainCastScene found collision, collector collides = "
            "%d\n",
            1);
    if (distance)
        *distance = static_cast<float>((found ? impact : 1.0) * length);
    return found;
}

bool BulletPhysicsScene::TestCastPrimitiveElement(PhysicsPrimitiveElement* element, const Vector3& target,
                                                  PhysicsCollisionCallback* collisions)
{
    StopSolver(false);
    auto* kitElement = dynamic_cast<BulletPhysicsPrimitiveElement*>(element);
    if (!kitElement)
        return true;
    KitTransform world = KitTransform::FromMatrix(kitElement->GetTransformation());
    if (auto* rigid = dynamic_cast<BulletPhysicsRigidElement*>(kitElement->GetRigidElement()))
        world = rigid->GetPose() * world;

    std::vector<std::unique_ptr<KitCollisionGeometry>> made;
    std::vector<CastShape> moving;
    MakeShapeGeometries(*kitElement, world,
                        [&](std::unique_ptr<KitCollisionGeometry> geometry, u32 index, u32 kind) {
                            CastShape shape;
                            shape.geometry = geometry.get();
                            shape.element = kitElement;
                            shape.index = index;
                            shape.kind = kind;
                            shape.filter = &kitElement->GetFilter();
                            shape.world = geometry->GetTransform();
                            moving.push_back(shape);
                            made.push_back(std::move(geometry));
                        });
    if (moving.empty())
        return true;

    const double displacement[3] = {target.x - world.m[12], target.y - world.m[13], target.z - world.m[14]};
    Log("BulletPhysicsScene::TestCastPrimitiveElement collision with body at %.3f %.3f %.3f, at vel %.3f "
        "%.3f "
        "%.3f\n",
        world.m[12], world.m[13], world.m[14], displacement[0], displacement[1], displacement[2]);
    double impact = 1.0;
    const bool found = SweepShapes(moving, displacement, CastFilter::Element, collisions, impact);
    if (found)
        Log("IntersectionFound in BulletPhysicsScene::TestCastPrimitiveElement found collision, collector "
            "collides = "
            "%d\n",
            1);
    return !found;
}

} // namespace VARO
