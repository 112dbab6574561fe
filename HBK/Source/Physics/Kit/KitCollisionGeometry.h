#pragma once

#include "Base/Types.h"
#include "Physics/Kit/KitTransform.h"

#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;

namespace VARO {

class KitGeometry;
class KitPart;

// States of a collision geometry.
namespace KitGeometryState {

inline constexpr u32 Enabled = 0;
inline constexpr u32 Disabled = 1;
// A composite with nothing in it.
inline constexpr u32 Off = 2;

} // namespace KitGeometryState

// A kit geometry placed in the world, or a composite of such placed children. Only an
// enabled geometry takes part in intersections. Shares its geometry. A composite owns
// the children it is given and borrows the ones it is lent: a shape's own geometry moves
// between bodies and dies only with its shape.
class KitCollisionGeometry
{
public:
    explicit KitCollisionGeometry(std::shared_ptr<KitGeometry> geometry);
    // A composite with room for capacity children.
    explicit KitCollisionGeometry(u32 capacity);
    // Stands for a composite that many geometries share (made once, never changed after):
    // it collides as that composite does but has no children of its own. None stands for
    // an empty composite.
    explicit KitCollisionGeometry(std::shared_ptr<const KitCollisionGeometry> sharedComposite);
    ~KitCollisionGeometry();
    KitCollisionGeometry(const KitCollisionGeometry&) = delete;
    KitCollisionGeometry& operator=(const KitCollisionGeometry&) = delete;

    bool IsComposite() const { return composite != nullptr; }
    KitGeometry* GetGeometry() const { return geometry.get(); }

    // Within the parent composite for a child, in the world otherwise.
    void SetTransform(const KitTransform& transform);
    const KitTransform& GetTransform() const { return transform; }

    void SetState(u32 newState) { state = newState; }

    // Stands for another shared composite from now on; its composite sees the change at
    // once.
    void SetShared(std::shared_ptr<const KitCollisionGeometry> sharedComposite);
    const KitCollisionGeometry* GetShared() const { return shared.get(); }
    u32 GetState() const { return state; }

    void SetUserData(void* data) { userData = data; }
    void* GetUserData() const { return userData; }

    // What each entry of the shared composite stands for in this geometry alone, when many
    // geometries share one composite of their owners' shapes; contacts met in an entry
    // name it. The caller keeps the table alive as long as the geometry.
    void SetEntryUserData(void* const* table, u32 count);
    bool NamesEntries() const { return entryUserData != nullptr; }
    // None past the table or without one.
    void* GetEntryUserData(u32 entry) const;

    void AddChild(std::unique_ptr<KitCollisionGeometry> child);
    // The caller keeps the child alive until it is removed again.
    void AddBorrowedChild(KitCollisionGeometry* child);
    // The last child, handed back to the caller; null when there is none or it was lent.
    std::unique_ptr<KitCollisionGeometry> TakeLastChild();
    // Takes a child out; an owned one is deleted, and the last child takes its place. The
    // bounds stay as wide as they were until the next Refresh. False when it is not a child.
    bool RemoveChild(KitCollisionGeometry* child);
    u32 GetChildCount() const { return static_cast<u32>(children.size()); }
    KitCollisionGeometry* GetChild(u32 index) const { return children[index].geometry; }
    // A composite made with room for capacity children; 0 means no bound.
    bool IsFull() const { return capacity != 0 && children.size() >= capacity; }
    // Brings the composite's shape up to date after its children moved or changed.
    void Refresh();

    // The composite the geometry sits in, or none.
    KitCollisionGeometry* GetParent() const { return parent; }
    // The body the geometry belongs to, directly or through its composite; none when free.
    KitPart* GetPart() const;
    void SetPart(KitPart* body) { part = body; }

    // The shape this geometry stands for: its geometry's, or its composite's.
    btCollisionShape* GetShape() const;
    // Made on first use: only geometries that meet others on their own (probes, bodies'
    // roots, free geometries) need one, and a body holds thousands that never do.
    btCollisionObject* GetCollisionObject() const;

private:
    struct Child
    {
        KitCollisionGeometry* geometry;
        // Null for a lent child.
        std::unique_ptr<KitCollisionGeometry> owned;
    };

    void AppendChild(KitCollisionGeometry* child, std::unique_ptr<KitCollisionGeometry> owned);
    // Tells the body below which this geometry stands that its shapes changed.
    void NoteChange() const;
    void ShowChildShape(const KitCollisionGeometry* child);
    void RebuildComposite();

    // A body holds several of these, and ten thousand bodies as many: the fields fit the
    // allocator's 256-byte blocks, so the shape is asked for rather than kept.
    std::shared_ptr<KitGeometry> geometry;
    std::unique_ptr<btCompoundShape> composite;
    std::shared_ptr<const KitCollisionGeometry> shared;
    std::vector<Child> children;
    KitCollisionGeometry* parent = nullptr;
    KitPart* part = nullptr;
    mutable std::unique_ptr<btCollisionObject> object;
    KitTransform transform;
    void* userData = nullptr;
    void* const* entryUserData = nullptr;
    u32 capacity = 0;
    u32 state = KitGeometryState::Enabled;
    u32 entryCount = 0;
};

} // namespace VARO
