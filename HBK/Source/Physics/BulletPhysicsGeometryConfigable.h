#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"

#include <memory>
#include <mutex>
#include <vector>

namespace VARO {

class KitCollisionGeometry;

// Numbered sets of placed geometries; each set is filled once. Holds a reference on every
// geometry it names. Has no kit shape of its own and no margin.
class BulletPhysicsGeometryConfigable : public BulletPhysicsGeometryCommon<PhysicsGeometryConfigable>
{
public:
    struct PlacedGeometry
    {
        BulletPhysicsGeometry* geometry = nullptr;
        Matrix3D placement;
    };
    using Configuration = std::vector<PlacedGeometry>;

    BulletPhysicsGeometryConfigable();

    u32 GetType() override { return PhysicsGeometryType::Configable; }
    bool SetConfiguration(u32 id, const PhysicsPlacedGeometry* entries, u32 count) override;
    u32 GetConfigurationCount() override;
    u32 GetGeometryCount(u32 id) override;
    bool GetGeometry(u32 id, u32 index, PhysicsPlacedGeometry& out) override;

    void Inflate(float) override {}
    void Restore() override {}

    // Null when id is out of range.
    const Configuration* GetConfiguration(u32 id) const;
    // The composite of the entries of configuration id, made on first use and shared by
    // every geometry that shows it; none for an empty or unknown configuration.
    std::shared_ptr<const KitCollisionGeometry> GetSharedComposite(u32 id);

protected:
    ~BulletPhysicsGeometryConfigable() override;

private:
    std::vector<Configuration> configurations;
    // Scenes on several threads show the same configurations.
    std::mutex sharedLock;
    std::vector<std::shared_ptr<const KitCollisionGeometry>> sharedComposites;
};

} // namespace VARO
