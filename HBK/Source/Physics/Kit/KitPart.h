#pragma once

#include "Base/Types.h"
#include "Physics/Kit/KitTransform.h"

#include <memory>
#include <vector>

class btCollisionObject;
class btRigidBody;

namespace VARO {

class KitCollisionGeometry;
class KitJoint;
class KitUniverse;

// How the kit moves a part: not at all, along its own velocities whatever pushes it, or
// under forces.
enum class KitControl : u32
{
    Static = 0,
    Motorised = 1,
    Dynamic = 2,
};

// One rigid body. Its collision geometries sit in one root composite; the part owns the
// composites it is given and borrows the shapes' own geometries. A frozen part stays where
// it is whatever its control says: Bullet has no such state, so a frozen part is static
// in Bullet until it thaws. The body's origin is its centre of mass.
class KitPart
{
public:
    KitPart();
    ~KitPart();
    KitPart(const KitPart&) = delete;
    KitPart& operator=(const KitPart&) = delete;

    // Only rigid transforms reach Bullet: KitTransform::FromMatrix re-orthonormalises.
    void SetTransform(const KitTransform& transform);
    KitTransform GetTransform() const;

    void SetControl(KitControl newControl);
    KitControl GetControl() const { return control; }
    void Freeze(bool freeze);
    bool IsFrozen() const { return frozen; }
    // Whether Bullet moves it under forces now.
    bool IsDynamic() const;

    void SetLinearVelocity(double x, double y, double z);
    void SetAngularVelocity(double x, double y, double z);
    void GetLinearVelocity(double out[3]) const;
    void GetAngularVelocity(double out[3]) const;
    void SetDamping(double linear, double angular);
    double GetLinearDamping() const;
    double GetAngularDamping() const;
    // Damping as a force against the speed per unit of speed, as the solvers give it;
    // Bullet keeps the fraction of speed lost per second, which this converts to.
    void SetViscousDamping(double linear, double angular);
    void SetViscousLinearDamping(double linear);
    double GetViscousLinearDamping() const;
    void AddForceAtPosition(const double force[3], const double position[3]);
    void AddTorque(const double torque[3]);
    // Velocities and the forces gathered for the next step become zero.
    void ResetDynamics();

    // The inertia follows the mass in the proportions the geometry gave.
    void SetMass(double newMass);
    double GetMass() const { return mass; }
    // Inertia from the present geometry, for the present mass.
    void ComputeMassProperties();
    void Wake();

    // The top-level geometries: composites the part owns, or lent shapes.
    void AddOwnedGeometry(std::unique_ptr<KitCollisionGeometry> geometry);
    void AddBorrowedGeometry(KitCollisionGeometry* geometry);
    // Owned ones are deleted. False when it is not a top-level geometry of this part.
    bool RemoveGeometry(KitCollisionGeometry* geometry);
    u32 GetGeometryCount() const;
    KitCollisionGeometry* GetGeometry(u32 index) const;
    KitCollisionGeometry* GetLastGeometry() const;
    // Takes in every change of the geometries below.
    void UpdateGeometry();
    // Changes whenever a geometry below is added, removed, moved or given another shape,
    // and differs from that of every other part ever made: what was learnt of the
    // geometries holds while it stays the same (and the pose does).
    u64 GetShapeVersion() const { return shapeVersion; }
    void NoteShapeChange();

    void SetUserData(void* data) { userData = data; }
    void* GetUserData() const { return userData; }

    KitUniverse* GetUniverse() const { return universe; }
    btRigidBody* GetBody() const { return body.get(); }
    // Whether a joint in a universe holds this part and the part whose body other is: such
    // parts do not collide with each other.
    bool HasJointWith(const btCollisionObject* other) const;

private:
    friend class KitJoint;
    friend class KitUniverse;

    // Bullet takes changes of mass and flags only for bodies outside the world: a part in
    // a universe leaves it and comes back when the universe next needs the body's motion,
    // so that thawing and refreezing between two steps cost nothing.
    void ApplyMotion();
    // Gives the body the mass and flags of the part's motion; outside the world only.
    void TakeMotion();
    // Whether the body already has them.
    bool BodyHasMotion() const;
    void UseShape();

    std::unique_ptr<KitCollisionGeometry> root;
    std::unique_ptr<btRigidBody> body;
    KitControl control = KitControl::Dynamic;
    bool frozen = false;
    double mass = 1.0;
    // Inertia for unit mass.
    double unitInertia[3] = {1, 1, 1};
    void* userData = nullptr;
    KitUniverse* universe = nullptr;
    // Where the universe lists it, so that leaving costs the same in any model.
    size_t indexInUniverse = 0;
    // Where the universe lists it among the parts whose motion changed, or none.
    static constexpr size_t notPending = ~size_t(0);
    size_t indexInPending = notPending;
    std::vector<KitJoint*> joints;
    u64 shapeVersion = 0;
};

} // namespace VARO
