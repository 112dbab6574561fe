#pragma once

#include "Base/Types.h"
#include "Physics/Kit/KitTransform.h"

#include <memory>
#include <vector>

class btCollisionObject;
class btCompoundShape;

namespace VARO {

class KitGeometry;

// States of a collision geometry.
namespace KitGeometryState {

inline constexpr u32 Enabled = 0;
inline constexpr u32 Disabled = 1;
// A composite with nothing in it.
inline constexpr u32 Off = 2;

} // namespace KitGeometryState

// A kit geometry placed in the world, or a composite of such placed children. Only an
// enabled geometry takes part in intersections. Owns its children; shares its geometry.
class KitCollisionGeometry
{
public:
    explicit KitCollisionGeometry(std::shared_ptr<KitGeometry> geometry);
    // A composite with room for capacity children.
    explicit KitCollisionGeometry(u32 capacity);
    ~KitCollisionGeometry();
    KitCollisionGeometry(const KitCollisionGeometry&) = delete;
    KitCollisionGeometry& operator=(const KitCollisionGeometry&) = delete;

    bool IsComposite() const { return geometry == nullptr; }
    KitGeometry* GetGeometry() const { return geometry.get(); }

    // Within the parent composite for a child, in the world otherwise.
    void SetTransform(const KitTransform& transform);
    const KitTransform& GetTransform() const { return transform; }

    void SetState(u32 newState) { state = newState; }
    u32 GetState() const { return state; }

    void SetUserData(void* data) { userData = data; }
    void* GetUserData() const { return userData; }

    void AddChild(std::unique_ptr<KitCollisionGeometry> child);
    // The last child, handed back to the caller; null when there is none.
    std::unique_ptr<KitCollisionGeometry> TakeLastChild();
    u32 GetChildCount() const { return static_cast<u32>(children.size()); }
    KitCollisionGeometry* GetChild(u32 index) const { return children[index].get(); }

    btCollisionObject* GetCollisionObject() const { return object.get(); }

private:
    void RebuildComposite();

    std::shared_ptr<KitGeometry> geometry;
    std::unique_ptr<btCompoundShape> composite;
    std::vector<std::unique_ptr<KitCollisionGeometry>> children;
    std::unique_ptr<btCollisionObject> object;
    KitTransform transform;
    u32 state = KitGeometryState::Enabled;
    void* userData = nullptr;
};

} // namespace VARO
