#include "Physics/Kit/KitProbeOperations.h"

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitUniverse.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>

namespace VARO {

namespace {

std::atomic<u64> pairTests{0};

// Deeper wrapper chains than this are traced only this far: nothing of ours nests so deep.
constexpr int tracedLevels = 32;

// The innermost collision geometry of ours on the path a wrapper chain describes: from the
// top object (a body, whose shapes hang from its part, or a free geometry) down through
// the composites by the child indices that the compound algorithms recorded.
const KitCollisionGeometry* Trace(const btCollisionObjectWrapper* wrapper)
{
    int levels = 0;
    const btCollisionObjectWrapper* top = wrapper;
    for (; top->m_parent; top = top->m_parent)
        ++levels;
    int path[tracedLevels];
    int level = levels;
    for (const btCollisionObjectWrapper* step = wrapper; step->m_parent; step = step->m_parent)
    {
        --level;
        if (level < tracedLevels)
            path[level] = step->m_index;
    }
    levels = std::min(levels, tracedLevels);

    const btCollisionObject* object = top->getCollisionObject();
    const KitCollisionGeometry* current = nullptr;
    level = 0;
    if (const btRigidBody* body = btRigidBody::upcast(object))
    {
        const auto* part = static_cast<const KitPart*>(body->getUserPointer());
        if (!part || levels == 0 || path[0] < 0 || static_cast<u32>(path[0]) >= part->GetGeometryCount())
            return nullptr;
        current = part->GetGeometry(static_cast<u32>(path[0]));
        level = 1;
    }
    else
    {
        current = static_cast<const KitCollisionGeometry*>(object->getUserPointer());
    }
    for (; current && level < levels && current->IsComposite(); ++level)
    {
        if (path[level] < 0 || static_cast<u32>(path[level]) >= current->GetChildCount())
            break;
        current = current->GetChild(static_cast<u32>(path[level]));
    }
    return current;
}

// Bodies keep switched-off shapes in their compounds; they must meet nothing.
bool IsEnabled(const KitCollisionGeometry* geometry)
{
    for (; geometry; geometry = geometry->GetParent())
    {
        if (geometry->GetState() != KitGeometryState::Enabled)
            return false;
    }
    return true;
}

// The contacts of one pair test, the deepest one per pair of shapes.
class PairContacts : public btCollisionWorld::ContactResultCallback
{
public:
    explicit PairContacts(const btCollisionObject* probeObject) : probe(probeObject) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper* second, int, int) override
    {
        const double penetration = -point.getDistance();
        if (!(penetration > 0.0))
            return 0;
        const bool probeFirst = first->getCollisionObject() == probe;
        KitContact contact;
        contact.penetration = penetration;
        contact.probe = Trace(probeFirst ? first : second);
        contact.other = Trace(probeFirst ? second : first);
        if (!IsEnabled(contact.probe) || !IsEnabled(contact.other))
            return 0;
        for (KitContact& known : found)
        {
            if (known.probe == contact.probe && known.other == contact.other)
            {
                known.penetration = std::max(known.penetration, penetration);
                return 0;
            }
        }
        found.push_back(contact);
        return 0;
    }

    std::vector<KitContact> found;

private:
    const btCollisionObject* probe;
};

class BroadphaseOverlaps : public btBroadphaseAabbCallback
{
public:
    BroadphaseOverlaps(std::vector<const btCollisionObject*>& objects, const btCollisionObject* skipped)
        : found(objects), skip(skipped)
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object != skip)
            found.push_back(object);
        return true;
    }

private:
    std::vector<const btCollisionObject*>& found;
    const btCollisionObject* skip;
};

class TreeOverlaps : public btDbvt::ICollide
{
public:
    explicit TreeOverlaps(std::vector<const btCollisionObject*>& objects) : found(objects) {}

    void Process(const btDbvtNode* leaf) override
    {
        found.push_back(static_cast<const btCollisionObject*>(leaf->data));
    }

private:
    std::vector<const btCollisionObject*>& found;
};

btDbvtVolume BoundsOf(const btCollisionObject& object)
{
    btVector3 low;
    btVector3 high;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
    return btDbvtVolume::FromMM(low, high);
}

// Pair tests of the probe against every object found, in the order found.
bool TestAll(btCollisionWorld& world, const btCollisionObject& probe,
             const std::vector<const btCollisionObject*>& objects, KitContactSubscriber& subscriber)
{
    for (const btCollisionObject* object : objects)
    {
        PairContacts contacts(&probe);
        pairTests.fetch_add(1, std::memory_order_relaxed);
        world.contactPairTest(const_cast<btCollisionObject*>(&probe), const_cast<btCollisionObject*>(object),
                              contacts);
        for (const KitContact& contact : contacts.found)
        {
            if (!subscriber.OnContact(contact))
                return false;
        }
    }
    return true;
}

} // namespace

KitGeometrySet::KitGeometrySet() : tree(std::make_unique<btDbvt>()) {}

KitGeometrySet::~KitGeometrySet()
{
    tree.reset();
}

void KitGeometrySet::Add(std::unique_ptr<KitCollisionGeometry> geometry)
{
    Insert(std::move(geometry), false);
}

void KitGeometrySet::AddGrouped(std::unique_ptr<KitCollisionGeometry> geometry, u32 capacity)
{
    if (entries.empty() || !entries.back().group || entries.back().geometry->GetChildCount() >= capacity)
    {
        auto group = std::make_unique<KitCollisionGeometry>(capacity);
        group->AddChild(std::move(geometry));
        Insert(std::move(group), true);
        return;
    }
    Entry& last = entries.back();
    last.geometry->AddChild(std::move(geometry));
    UpdateBounds(last);
}

void KitGeometrySet::Insert(std::unique_ptr<KitCollisionGeometry> geometry, bool group)
{
    btCollisionObject* object = geometry->GetCollisionObject();
    btDbvtNode* node = tree->insert(BoundsOf(*object), object);
    entries.push_back(Entry{std::move(geometry), node, group});
}

void KitGeometrySet::UpdateBounds(Entry& entry)
{
    btDbvtVolume bounds = BoundsOf(*entry.geometry->GetCollisionObject());
    tree->update(entry.node, bounds);
}

bool KitProbeOperations::Intersect(const KitUniverse& universe, const KitCollisionGeometry& probe,
                                   const KitGeometrySet* set, KitContactSubscriber& subscriber)
{
    if (probe.GetState() != KitGeometryState::Enabled)
        return true;
    const btCollisionObject& object = *probe.GetCollisionObject();
    btVector3 low;
    btVector3 high;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);

    std::vector<const btCollisionObject*> found;
    BroadphaseOverlaps bodies(found, &object);
    universe.broadphase->aabbTest(low, high, bodies);
    if (set && set->tree->m_root)
    {
        TreeOverlaps accepted(found);
        set->tree->collideTV(set->tree->m_root, btDbvtVolume::FromMM(low, high), accepted);
    }
    return TestAll(*universe.world, object, found, subscriber);
}

bool KitProbeOperations::Intersect(const KitUniverse& universe, const KitPart& part,
                                   KitContactSubscriber& subscriber)
{
    if (part.GetUniverse() != &universe)
        return true;
    const btCollisionObject& body = *part.GetBody();
    btVector3 low;
    btVector3 high;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), low, high);

    std::vector<const btCollisionObject*> found;
    BroadphaseOverlaps bodies(found, &body);
    universe.broadphase->aabbTest(low, high, bodies);
    return TestAll(*universe.world, body, found, subscriber);
}

u64 KitProbeOperations::GetPairTestCount()
{
    return pairTests.load(std::memory_order_relaxed);
}

} // namespace VARO
