#pragma once

#include "Base/Types.h"

#include <memory>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

namespace VARO {

class KitCollisionGeometry;
class KitJoint;
class KitPart;

// What a pairwise intersection found.
struct KitIntersection
{
    u32 contactCount = 0;
    // The deepest penetration among the contacts, positive inside; 0 without contacts.
    double deepestPenetration = 0.0;
};

// Told once per step, before the dynamics, by every universe it is registered with.
class KitUpdateSubscriber
{
public:
    virtual ~KitUpdateSubscriber() = default;
    virtual void Update() = 0;
};

// How long the passes of one step took, in milliseconds.
struct KitStepTimes
{
    double dynamics = 0.0;
    double collision = 0.0;
};

// One Bullet world: a physics scene's universe and the mechanism of its bodies and
// constraints. It does not own them; each leaves the world when it dies, and the ones
// still in it when the world dies are let go.
class KitUniverse
{
public:
    KitUniverse();
    ~KitUniverse();
    KitUniverse(const KitUniverse&) = delete;
    KitUniverse& operator=(const KitUniverse&) = delete;

    void SetGravity(double x, double y, double z);
    void GetGravity(double& x, double& y, double& z) const;
    // With it, a body that has moved slower than sleepingSpeed for two seconds is put to
    // rest (its velocities zeroed) until something wakes it; without it, bodies never sleep.
    static constexpr double sleepingSpeed = 0.05;
    void SetAutomaticSleeping(bool enabled);
    bool GetAutomaticSleeping() const { return automaticSleeping; }

    // Touching contacts count, penetrating ones deepen the answer; geometries that are not
    // enabled never intersect.
    KitIntersection Intersect(const KitCollisionGeometry& first, const KitCollisionGeometry& second) const;

    void AddPart(KitPart& part);
    void RemovePart(KitPart& part);
    // After a part was placed by hand.
    void UpdateBounds(KitPart& part);
    // Parts of one joint do not collide with each other. Its constraint joins Bullet's world
    // when the universe first steps, or at once after that.
    void AddJoint(KitJoint& joint);
    void RemoveJoint(KitJoint& joint);
    u32 GetPartCount() const { return static_cast<u32>(parts.size()); }
    u32 GetJointCount() const { return static_cast<u32>(joints.size()); }

    // One fixed step: the collision pass (only with collide; without it the bodies pass
    // through each other and hold no contacts), then the dynamics.
    KitStepTimes Step(double timeStep, bool collide = true);
    // Whether some contact of the last collision pass sinks deeper than depth.
    bool HasContactDeeperThan(double depth) const;
    void AddUpdateSubscriber(KitUpdateSubscriber& subscriber);
    void RemoveUpdateSubscriber(KitUpdateSubscriber& subscriber);
    const std::vector<KitJoint*>& GetJoints() const { return joints; }
    const std::vector<KitPart*>& GetParts() const { return parts; }
    // Brings the collision bounds of every part up to date with its pose.
    void UpdateDynamicParts();
    // The most levels a bounds query of the world descends through.
    u32 GetBroadphaseDepth() const;
    // How often a body has entered the world: each entry costs as much as the bodies
    // already touching it.
    u64 GetBodyEntryCount() const { return bodyEntries; }

private:
    // Its probe queries go through the world's broadphase.
    friend class KitProbeOperations;

    // Parts tell their universe when their motion changed; it gives their bodies the new
    // motion before the next step.
    friend class KitPart;
    void MarkMotionChanged(KitPart& part);
    void ForgetMotionChange(KitPart& part);
    void TakeMotionChanges();
    void KeepBroadphaseShallow(const KitPart& added);
    void PutInWorld(KitJoint& joint);
    void PutJointsInWorld();
    bool LiesDeep(const KitPart& part) const;

    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    bool automaticSleeping = false;
    std::vector<KitPart*> parts;
    std::vector<KitPart*> motionChanged;
    std::vector<KitJoint*> joints;
    std::vector<KitUpdateSubscriber*> subscribers;
    size_t addedSinceBalanced = 0;
    bool hasStepped = false;
    size_t jointsInWorld = 0;
    u64 bodyEntries = 0;
};

} // namespace VARO
