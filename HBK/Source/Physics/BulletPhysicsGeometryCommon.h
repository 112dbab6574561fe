#pragma once

#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletSharedGeometryList.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

#include <memory>

namespace VARO {

// What every shared geometry does alike: its count, its three interfaces and its place in
// the shared-geometry list. Interface is the geometry's own program interface.
template <class Interface>
class BulletPhysicsGeometryCommon : public Interface, public BulletPhysicsGeometry
{
public:
    u32 QueryInterface(const InterfaceId& id, void** out) override
    {
        if (id == BulletPhysicsGeometry::GetInterfaceId())
            return Answer(static_cast<BulletPhysicsGeometry*>(this), out);
        if (id == Interface::GetInterfaceId() || id == PhysicsGeometry::GetInterfaceId())
            return Answer(static_cast<Interface*>(this), out);
        return RefuseInterface(out);
    }

    u32 AddRef() override { return references.Increment(); }

    // Leaves the list before dying, so a walk of the list never reaches a dying geometry.
    u32 Release() override
    {
        const u32 remaining = references.Decrement();
        if (remaining == 0)
        {
            if (sharedList)
                sharedList->Remove(this);
            delete this;
        }
        return remaining;
    }

    KitGeometry* GetKitGeometry() override { return kitGeometry.get(); }

    void JoinSharedList(std::shared_ptr<BulletSharedGeometryList> list)
    {
        sharedList = std::move(list);
        sharedList->Add(this);
    }

protected:
    ~BulletPhysicsGeometryCommon() override = default;

    std::shared_ptr<KitGeometry> kitGeometry;

private:
    u32 Answer(void* answer, void** out)
    {
        *out = answer;
        AddRef();
        return InterfaceResult::Ok;
    }

    InterfaceCount references;
    std::shared_ptr<BulletSharedGeometryList> sharedList;
};

} // namespace VARO
