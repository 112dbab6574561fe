#pragma once

#include "Base/Types.h"

#include <memory>
#include <vector>

struct btDbvt;
struct btDbvtNode;

namespace VARO {

class KitCollisionGeometry;
class KitPart;
class KitUniverse;

// One penetrating contact of a probe, traced on both sides to the innermost collision
// geometry on its path (a shape, never the kit geometry inside it).
struct KitContact
{
    static constexpr u32 noEntry = 0xFFFFFFFF;

    // Positive inside.
    double penetration = 0.0;
    const KitCollisionGeometry* probe = nullptr;
    const KitCollisionGeometry* other = nullptr;
    // When the geometry on that side names the entries of the composite it shares, the
    // entry the contact was met in; noEntry otherwise.
    u32 probeEntry = noEntry;
    u32 otherEntry = noEntry;
};

// Hears the contacts of a probe; false ends the query.
class KitContactSubscriber
{
public:
    virtual bool OnContact(const KitContact& contact) = 0;

protected:
    ~KitContactSubscriber() = default;
};

// Free collision geometries outside any universe, found through a bounds tree of their
// own: the shapes a placement test has accepted so far, met by the next probe like bodies.
class KitGeometrySet
{
public:
    KitGeometrySet();
    ~KitGeometrySet();
    KitGeometrySet(const KitGeometrySet&) = delete;
    KitGeometrySet& operator=(const KitGeometrySet&) = delete;

    // Takes the geometry as it stands in the world.
    void Add(std::unique_ptr<KitCollisionGeometry> geometry);
    // Into the last composite while it holds fewer than capacity children, else into a new
    // one; the geometry keeps its place in the world.
    void AddGrouped(std::unique_ptr<KitCollisionGeometry> geometry, u32 capacity);
    // Top-level entries: geometries added alone and composites.
    u32 GetCount() const { return static_cast<u32>(entries.size()); }
    const KitCollisionGeometry& Get(u32 index) const { return *entries[index].geometry; }
    // The most levels a query descends through.
    u32 GetDepth() const;

private:
    friend class KitProbeOperations;

    struct Entry
    {
        std::unique_ptr<KitCollisionGeometry> geometry;
        btDbvtNode* node;
        // Only grouped composites take further children.
        bool group;
    };

    void Insert(std::unique_ptr<KitCollisionGeometry> geometry, bool group);
    void UpdateBounds(size_t index);
    void KeepBalanced();

    // Every entry before firstRecent sits in the settled tree, the others in the recent one.
    std::unique_ptr<btDbvt> settled;
    std::unique_ptr<btDbvt> recent;
    std::vector<Entry> entries;
    size_t firstRecent = 0;
};

// Overlap queries of one probe: a single bounds query through the universe's broadphase
// (and the set's tree), then a pair test against each object found and nothing else.
// Each pair of shapes reports one contact, its deepest; touching ones do not count, and
// geometries that are not enabled (or sit in one that is not) meet nothing.
class KitProbeOperations
{
public:
    // The probe, a free geometry placed in the world, against the universe's bodies and the
    // set's geometries (when given). False when the subscriber ended the query.
    static bool Intersect(const KitUniverse& universe, const KitCollisionGeometry& probe,
                          const KitGeometrySet* set, KitContactSubscriber& subscriber);
    // A body of the universe against the other bodies; its contacts report the part's
    // shapes as the probe side.
    static bool Intersect(const KitUniverse& universe, const KitPart& part, KitContactSubscriber& subscriber);
    // Pair tests run by every query so far, process-wide: what the probes cost beyond
    // their bounds queries.
    static u64 GetPairTestCount();
};

} // namespace VARO
