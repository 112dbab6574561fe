/*
 * Stores lists of placed geometries under configuration ids and builds one composite per id when
 * it is first asked for. Each stored entry is held by its kit side with a counted reference, which
 * the destructor gives back. A list that has entries can't be replaced, so a composite built from
 * it stays valid.
 */
#include "Physics/BulletPhysicsGeometryConfigable.h"

#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/Kit/KitCollisionGeometry.h"

#include <algorithm>

namespace VARO {

BulletPhysicsGeometryConfigable::BulletPhysicsGeometryConfigable()
{
    // Room for ids 0 to 7 before the list has to move.
    configurations.reserve(8);
}

BulletPhysicsGeometryConfigable::~BulletPhysicsGeometryConfigable()
{
    for (Configuration& configuration : configurations)
        for (PlacedGeometry& entry : configuration)
            entry.geometry->Release();
}

bool BulletPhysicsGeometryConfigable::SetConfiguration(u32 id, const PhysicsPlacedGeometry* entries,
                                                       u32 count)
{
    if (id == 0)
        return false;
    // Ids are direct indexes, so skipped ones become empty slots: id 3 in an empty list makes the
    // count 4. The reference below is taken after the resize, which may move the slots.
    if (configurations.size() <= id)
        configurations.resize(static_cast<size_t>(id) + 1);
    Configuration& configuration = configurations[id];
    if (!configuration.empty())
        return false;
    // An empty list is accepted but leaves the slot open, so a later call can still fill it.
    if (count == 0)
        return true;
    if (!entries)
        return false;

    // A geometry without a kit side could not be placed, and one holding itself would never
    // end being made; take all entries or none.
    Configuration answered;
    answered.reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        void* kitSide = nullptr;
        // A successful query adds a reference, and the stored entry keeps it. On a refusal the
        // references gathered so far are given back and the slot stays empty.
        if (!entries[i].geometry || entries[i].geometry == static_cast<PhysicsGeometry*>(this) ||
            entries[i].geometry->QueryInterface(BulletPhysicsGeometry::GetInterfaceId(), &kitSide) !=
                InterfaceResult::Ok)
        {
            for (PlacedGeometry& entry : answered)
                entry.geometry->Release();
            return false;
        }
        answered.push_back({static_cast<BulletPhysicsGeometry*>(kitSide), entries[i].placement});
    }
    configuration = std::move(answered);
    return true;
}

u32 BulletPhysicsGeometryConfigable::GetConfigurationCount()
{
    return static_cast<u32>(configurations.size());
}

u32 BulletPhysicsGeometryConfigable::GetGeometryCount(u32 id)
{
    const Configuration* configuration = GetConfiguration(id);
    // An unknown id and an empty configuration both give 0.
    return configuration ? static_cast<u32>(configuration->size()) : 0;
}

bool BulletPhysicsGeometryConfigable::GetGeometry(u32 id, u32 index, PhysicsPlacedGeometry& out)
{
    const Configuration* configuration = GetConfiguration(id);
    if (!configuration || index >= configuration->size())
        return false;
    const PlacedGeometry& entry = (*configuration)[index];
    void* programSide = nullptr;
    // The entry is stored as its kit side, so the program side has to be asked for rather than
    // cast to.
    if (entry.geometry->QueryInterface(PhysicsGeometry::GetInterfaceId(), &programSide) !=
        InterfaceResult::Ok)
        return false;
    // The entry keeps its own reference; the caller borrows.
    entry.geometry->Release();
    out.geometry = static_cast<PhysicsGeometry*>(programSide);
    out.placement = entry.placement;
    return true;
}

const BulletPhysicsGeometryConfigable::Configuration*
BulletPhysicsGeometryConfigable::GetConfiguration(u32 id) const
{
    return id < configurations.size() ? &configurations[id] : nullptr;
}

// Returns null for an unknown or empty configuration and caches nothing then, so an id filled
// later still gets its composite.
std::shared_ptr<const KitCollisionGeometry> BulletPhysicsGeometryConfigable::GetSharedComposite(u32 id)
{
    const Configuration* entries = GetConfiguration(id);
    if (!entries || entries->empty())
        return nullptr;
    // Covers the lookup and the building, so two threads asking for the same id get one composite.
    std::lock_guard<std::mutex> hold(sharedLock);
    if (sharedComposites.size() <= id)
        sharedComposites.resize(static_cast<size_t>(id) + 1);
    std::shared_ptr<const KitCollisionGeometry>& composite = sharedComposites[id];
    if (!composite)
    {
        auto made =
            std::make_shared<KitCollisionGeometry>(std::max<u32>(2, static_cast<u32>(entries->size())));
        for (const PlacedGeometry& entry : *entries)
            made->AddChild(BulletCollisionGeometryMaker::Make(*entry.geometry, id, entry.placement));
        // Stored once every child is in, so an exception on the way leaves the slot empty for the
        // next call to try again.
        composite = std::move(made);
    }
    return composite;
}

} // namespace VARO
