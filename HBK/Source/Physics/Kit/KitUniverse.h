#pragma once

#include "Base/Types.h"

#include <memory>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

namespace VARO {

class KitCollisionGeometry;

// What a pairwise intersection found.
struct KitIntersection
{
    u32 contactCount = 0;
    // The deepest penetration among the contacts, positive inside; 0 without contacts.
    double deepestPenetration = 0.0;
};

// One Bullet world: a physics scene's universe.
class KitUniverse
{
public:
    KitUniverse();
    ~KitUniverse();
    KitUniverse(const KitUniverse&) = delete;
    KitUniverse& operator=(const KitUniverse&) = delete;

    void SetGravity(double x, double y, double z);
    void GetGravity(double& x, double& y, double& z) const;
    void SetAutomaticSleeping(bool enabled) { automaticSleeping = enabled; }
    bool GetAutomaticSleeping() const { return automaticSleeping; }

    // Touching contacts count, penetrating ones deepen the answer; geometries that are not
    // enabled never intersect.
    KitIntersection Intersect(const KitCollisionGeometry& first, const KitCollisionGeometry& second) const;

private:
    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    bool automaticSleeping = false;
};

} // namespace VARO
