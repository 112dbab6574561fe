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

// A set's newest leaves join its large tree once there are this many, or more in a
// large set; their own tree is rebuilt every recentRebuild of them.
constexpr size_t firstMerge = 64;
constexpr size_t recentRebuild = 16;
// Bullet pairs the last few leaves of each branch by trying every pair, a cost that grows
// with the cube of their number: a few keeps the frequent rebuilds cheap.
constexpr int bottomUpFrom = 8;

// value's bits in reverse order among the bits below span, a power of two.
size_t ReversedBits(size_t value, size_t span)
{
    size_t reversed = 0;
    for (size_t bit = 1; bit < span; bit *= 2)
    {
        reversed = reversed * 2 + (value & 1);
        value /= 2;
    }
    return reversed;
}

// Deeper wrapper chains than this are traced only this far: nothing of ours nests so deep.
constexpr int tracedLevels = 32;

// One side of a contact: the innermost geometry of ours, and the entry of its shared
// composite when it names them.
struct TracedSide
{
    const KitCollisionGeometry* geometry = nullptr;
    u32 entry = KitContact::noEntry;
};

// The innermost collision geometry of ours on the path a wrapper chain describes: from the
// top object (a body, whose shapes hang from its part, or a free geometry) down through
// the composites by the child indices that the compound algorithms recorded. A geometry
// that names the entries of its shared composite ends the path with the entry met.
TracedSide TraceKitProbeOperations(const btCollisionObjectWrapper* wrapper)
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
            return {};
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
    TracedSide side{current, KitContact::noEntry};
    if (current && current->NamesEntries() && level < levels && path[level] >= 0)
        side.entry = static_cast<u32>(path[level]);
    return side;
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

bool IsSamePair(const KitContact& first, const KitContact& second)
{
    return first.probe == second.probe && first.other == second.other && first.probeEntry == second.probeEntry &&
           first.otherEntry == second.otherEntry;
}

// The contacts of one probe against one object, the deepest one per pair of shapes.
class PairContacts
{
public:
    explicit PairContacts(const btCollisionObject* probeObject) : probe(probeObject) {}

    void Add(double penetration, const btCollisionObjectWrapper* first,
             const btCollisionObjectWrapper* second)
    {
        if (!(penetration > 0.0))
            return;
        const bool probeFirst = first->getCollisionObject() == probe;
        const TracedSide probeSide = TraceKitProbeOperations(probeFirst ? first : second);
        const TracedSide otherSide = TraceKitProbeOperations(probeFirst ? second : first);
        KitContact contact;
        contact.penetration = penetration;
        contact.probe = probeSide.geometry;
        contact.probeEntry = probeSide.entry;
        contact.other = otherSide.geometry;
        contact.otherEntry = otherSide.entry;
        if (!IsEnabled(contact.probe) || !IsEnabled(contact.other))
            return;
        for (KitContact& known : found)
        {
            if (IsSamePair(known, contact))
            {
                known.penetration = std::max(known.penetration, penetration);
                return;
            }
        }
        found.push_back(contact);
    }

    // Keeps the room for the next object's contacts.
    void Clear() { found.clear(); }

    std::vector<KitContact> found;

private:
    const btCollisionObject* probe;
};

// Hands every contact the algorithms find, with the wrappers of the two shapes that made
// it, to the pair's contacts; keeps no manifold.
class ContactsResult : public btManifoldResult
{
public:
    ContactsResult(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                   PairContacts& pairContacts)
        : btManifoldResult(first, second), contacts(pairContacts)
    {
    }

    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override
    {
        contacts.Add(-depth, m_body0Wrap, m_body1Wrap);
    }

private:
    PairContacts& contacts;
};

// A part of an object that is tested on its own: a whole object, or one top-level
// composite of a body, so that a body of many composites is met only where it is near.
struct UnitOfKitProbeOperations
{
    const btCollisionShape* shape;
    btTransform world;
    // Among the body's top-level geometries; -1 for a whole object.
    int index;
    btVector3 low;
    btVector3 high;
};

bool Overlap(const btVector3& lowA, const btVector3& highA, const btVector3& lowB, const btVector3& highB)
{
    return TestAabbAgainstAabb2(lowA, highA, lowB, highB);
}

// The children of a composite whose bounds tree nodes meet a box.
class ChildOverlaps : public btDbvt::ICollide
{
public:
    explicit ChildOverlaps(std::vector<int>& indices) : found(indices) {}

    void Process(const btDbvtNode* leaf) override { found.push_back(leaf->dataAsInt); }

private:
    std::vector<int>& found;
};

// The top-level children of a body whose bounds may reach into a world box: through the
// composite's bounds tree, the box taken into the body's frame.
void ChildrenNear(const btCompoundShape& compound, const btTransform& world, const btVector3& low,
                  const btVector3& high, std::vector<int>& indices)
{
    const btDbvt* tree = compound.getDynamicAabbTree();
    if (!tree)
    {
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            indices.push_back(i);
        return;
    }
    if (!tree->m_root)
        return;
    const btTransform inverse = world.inverse();
    const btTransform box(inverse.getBasis(), inverse((low + high) * 0.5));
    btVector3 localLow;
    btVector3 localHigh;
    btTransformAabb((high - low) * 0.5, 0.0, box, localLow, localHigh);
    ChildOverlaps overlaps(indices);
    tree->collideTV(tree->m_root, btDbvtVolume::FromMM(localLow, localHigh), overlaps);
    std::sort(indices.begin(), indices.end());
}

// The units of an object that reach into the bounds: a body's top-level geometries one by
// one, anything else whole. near is room the caller keeps across objects.
void UnitsOf(const btCollisionObject& object, const btVector3& low, const btVector3& high,
             std::vector<UnitOfKitProbeOperations>& units, std::vector<int>& near)
{
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& world = object.getWorldTransform();
    if (btRigidBody::upcast(&object) && shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        near.clear();
        ChildrenNear(*compound, world, low, high, near);
        for (int i : near)
        {
            UnitOfKitProbeOperations unit{
                compound->getChildShape(i), world * compound->getChildTransform(i), i, {}, {}};
            unit.shape->getAabb(unit.world, unit.low, unit.high);
            if (Overlap(unit.low, unit.high, low, high))
                units.push_back(unit);
        }
        return;
    }
    UnitOfKitProbeOperations unit{shape, world, -1, {}, {}};
    shape->getAabb(world, unit.low, unit.high);
    if (Overlap(unit.low, unit.high, low, high))
        units.push_back(unit);
}

// The bounds of a wrapped shape in the world.
void BoundsOf(const btCollisionObjectWrapper& wrapper, btVector3& low, btVector3& high)
{
    wrapper.getCollisionShape()->getAabb(wrapper.getWorldTransform(), low, high);
}

// The children of a composite whose bounds may meet a world box, in index order.
void ChildrenMeeting(const btCompoundShape& compound, const btTransform& world, const btVector3& low,
                     const btVector3& high, std::vector<int>& indices)
{
    if (compound.getDynamicAabbTree())
    {
        ChildrenNear(compound, world, low, high, indices);
        return;
    }
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        indices.push_back(i);
}

void CollideWrapped(btCollisionWorld& world, const btCollisionObjectWrapper& first, const btVector3& firstLow,
                    const btVector3& firstHigh, const btCollisionObjectWrapper& second,
                    const btVector3& secondLow, const btVector3& secondHigh, PairContacts& contacts,
                    bool withinComposite);

// Each child of the composite on the first side that reaches into the second side, against
// it. The child's wrapper hangs below the composite's, as Bullet's compound algorithms
// hang theirs, so that contacts trace back the same way.
void CollideChildren(btCollisionWorld& world, const btCollisionObjectWrapper& composite,
                     const btCollisionObjectWrapper& other, const btVector3& otherLow,
                     const btVector3& otherHigh, PairContacts& contacts, bool compositeFirst)
{
    const auto* compound = static_cast<const btCompoundShape*>(composite.getCollisionShape());
    const btTransform& world0 = composite.getWorldTransform();
    std::vector<int> children;
    ChildrenMeeting(*compound, world0, otherLow, otherHigh, children);
    for (int i : children)
    {
        const btTransform childWorld = world0 * compound->getChildTransform(i);
        const btCollisionObjectWrapper child(&composite, compound->getChildShape(i),
                                             composite.getCollisionObject(), childWorld, -1, i);
        btVector3 low;
        btVector3 high;
        BoundsOf(child, low, high);
        if (!Overlap(low, high, otherLow, otherHigh))
            continue;
        if (compositeFirst)
            CollideWrapped(world, child, low, high, other, otherLow, otherHigh, contacts, true);
        else
            CollideWrapped(world, other, otherLow, otherHigh, child, low, high, contacts, true);
    }
}

// Two wrapped shapes whose bounds meet: composites are opened down to their single shapes,
// and only single shapes whose bounds meet are tested with an algorithm of their own. A
// compound algorithm would make one for every child of a composite, met or not. Shapes
// within a composite meet through contact-point algorithms, as in Bullet's compound
// algorithms (boxes exactly, face to face), and shapes that stand alone through
// closest-point ones.
void CollideWrapped(btCollisionWorld& world, const btCollisionObjectWrapper& first, const btVector3& firstLow,
                    const btVector3& firstHigh, const btCollisionObjectWrapper& second,
                    const btVector3& secondLow, const btVector3& secondHigh, PairContacts& contacts,
                    bool withinComposite)
{
    if (first.getCollisionShape()->isCompound())
    {
        CollideChildren(world, first, second, secondLow, secondHigh, contacts, true);
        return;
    }
    if (second.getCollisionShape()->isCompound())
    {
        CollideChildren(world, second, first, firstLow, firstHigh, contacts, false);
        return;
    }
    btDispatcher* dispatcher = world.getDispatcher();
    btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(
        &first, &second, nullptr,
        withinComposite ? BT_CONTACT_POINT_ALGORITHMS : BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm)
        return;
    ContactsResult result(&first, &second, contacts);
    algorithm->processCollision(&first, &second, world.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
}

// One pair test as the world runs one, on wrappers of our own making: a unit of a body
// hangs below its body's wrapper, so that its contacts trace back through the body.
void RunPair(btCollisionWorld& world, const btCollisionObject& probe,
             const UnitOfKitProbeOperations& probeUnit, const btCollisionObject& other,
             const UnitOfKitProbeOperations& otherUnit, PairContacts& contacts)
{
    pairTests.fetch_add(1, std::memory_order_relaxed);
    const btCollisionObjectWrapper probeTop(nullptr, probe.getCollisionShape(), &probe,
                                            probe.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper probeWrapper(probeUnit.index < 0 ? nullptr : &probeTop, probeUnit.shape,
                                                &probe, probeUnit.world, -1, probeUnit.index);
    const btCollisionObjectWrapper otherTop(nullptr, other.getCollisionShape(), &other,
                                            other.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper otherWrapper(otherUnit.index < 0 ? nullptr : &otherTop, otherUnit.shape,
                                                &other, otherUnit.world, -1, otherUnit.index);
    CollideWrapped(world, probeWrapper, probeUnit.low, probeUnit.high, otherWrapper, otherUnit.low,
                   otherUnit.high, contacts, false);
}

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

// The probe against every object found, in the order found: each unit of the probe that
// reaches into an object against each unit of the object that reaches into it.
bool TestAll(btCollisionWorld& world, const btCollisionObject& probe, const btVector3& low,
             const btVector3& high, const std::vector<const btCollisionObject*>& objects,
             KitContactSubscriber& subscriber)
{
    // Made once for all objects: a probe meets many, and each would otherwise allocate.
    std::vector<UnitOfKitProbeOperations> probeUnits;
    std::vector<UnitOfKitProbeOperations> otherUnits;
    std::vector<int> near;
    PairContacts contacts(&probe);
    for (const btCollisionObject* object : objects)
    {
        btVector3 otherLow;
        btVector3 otherHigh;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), otherLow, otherHigh);
        probeUnits.clear();
        UnitsOf(probe, otherLow, otherHigh, probeUnits, near);
        otherUnits.clear();
        UnitsOf(*object, low, high, otherUnits, near);
        contacts.Clear();
        for (const UnitOfKitProbeOperations& probeUnit : probeUnits)
        {
            for (const UnitOfKitProbeOperations& otherUnit : otherUnits)
            {
                if (Overlap(probeUnit.low, probeUnit.high, otherUnit.low, otherUnit.high))
                    RunPair(world, probe, probeUnit, *object, otherUnit, contacts);
            }
        }
        for (const KitContact& contact : contacts.found)
        {
            if (!subscriber.OnContact(contact))
                return false;
        }
    }
    return true;
}

} // namespace

KitGeometrySet::KitGeometrySet() : settled(std::make_unique<btDbvt>()), recent(std::make_unique<btDbvt>()) {}

KitGeometrySet::~KitGeometrySet() = default;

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
    UpdateBounds(entries.size() - 1);
}

void KitGeometrySet::Insert(std::unique_ptr<KitCollisionGeometry> geometry, bool group)
{
    btCollisionObject* object = geometry->GetCollisionObject();
    btDbvtNode* node = recent->insert(BoundsOf(*object), object);
    entries.push_back(Entry{std::move(geometry), node, group});
    KeepBalanced();
}

// Geometries come in the order a model lists its bricks, each next to the last, and a
// tree grows such leaves into one long chain that every query walks. So the newest leaves
// sit in a small tree of their own, rebuilt balanced every few leaves, and join the large
// one, rebuilt balanced too, whenever they have grown to an eighth of it: every query
// stays shallow, and each leaf is rebuilt a number of times that grows only with the
// logarithm of the set's size.
void KitGeometrySet::KeepBalanced()
{
    const size_t recentCount = entries.size() - firstRecent;
    if (recentCount >= std::max<size_t>(firstMerge, firstRecent / 8))
    {
        // In bit-reversed order, so that no two leaves that follow each other are
        // neighbours and the large tree grows no chain of its own.
        recent->clear();
        size_t span = 1;
        while (span < recentCount)
            span *= 2;
        for (size_t k = 0; k < span; ++k)
        {
            const size_t index = ReversedBits(k, span);
            if (index >= recentCount)
                continue;
            Entry& entry = entries[firstRecent + index];
            btCollisionObject* object = entry.geometry->GetCollisionObject();
            entry.node = settled->insert(BoundsOf(*object), object);
        }
        settled->optimizeTopDown(bottomUpFrom);
        firstRecent = entries.size();
    }
    else if (recentCount % recentRebuild == 0)
    {
        recent->optimizeTopDown(bottomUpFrom);
    }
}

u32 KitGeometrySet::GetDepth() const
{
    const int settledDepth = settled->m_root ? btDbvt::maxdepth(settled->m_root) : 0;
    const int recentDepth = recent->m_root ? btDbvt::maxdepth(recent->m_root) : 0;
    return static_cast<u32>(std::max(settledDepth, recentDepth));
}

void KitGeometrySet::UpdateBounds(size_t index)
{
    Entry& entry = entries[index];
    btDbvt& tree = index >= firstRecent ? *recent : *settled;
    btDbvtVolume bounds = BoundsOf(*entry.geometry->GetCollisionObject());
    tree.update(entry.node, bounds);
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
    if (set)
    {
        TreeOverlaps accepted(found);
        for (const btDbvt* tree : {set->settled.get(), set->recent.get()})
        {
            if (tree->m_root)
                tree->collideTV(tree->m_root, btDbvtVolume::FromMM(low, high), accepted);
        }
    }
    return TestAll(*universe.world, object, low, high, found, subscriber);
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
    return TestAll(*universe.world, body, low, high, found, subscriber);
}

u64 KitProbeOperations::GetPairTestCount()
{
    return pairTests.load(std::memory_order_relaxed);
}

} // namespace VARO
