/*
 * Keeps one Bullet rigid body in step with a part's pose, control mode, mass, damping and
 * geometry. Changes to mass, control or freezing go through ApplyMotion, which has the body
 * written at once for a part on its own and reports to the universe for one inside it. TakeMotion
 * does the writing, and BodyHasMotion tells whether the body already matches. Geometry hangs under
 * one root composite, whose shape UpdateGeometry refreshes and hands to the body.
 */
#include "Physics/Kit/KitPart.h"

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitTransformConversion.h"
#include "Physics/Kit/KitUniverse.h"

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace VARO {

namespace {

void Store(const btVector3& v, double out[3])
{
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

// Bullet lets the bodies of one constraint pass through each other only while its world
// holds the constraint, and a joint's constraint joins the world only when the world first
// steps: the body asks its part instead, which knows every joint of its universe at once.
// Bullet asks in its contact pass and when it makes the contact algorithms of boxes and
// spheres, placement and hinge probes too.
class JointAwareBody : public btRigidBody
{
public:
    explicit JointAwareBody(const btRigidBodyConstructionInfo& info) : btRigidBody(info)
    {
        // Bullet asks the override below only while this is nonzero.
        m_checkCollideWith = 1;
    }

    bool checkCollideWithOverride(const btCollisionObject* other) const override
    {
        const auto* part = static_cast<const KitPart*>(getUserPointer());
        return !part || !part->HasJointWith(other);
    }
};

// Nothing to meet: the shape of a part without geometry. Bullet never changes it.
btCollisionShape* EmptyShape()
{
    static btEmptyShape empty;
    return &empty;
}

} // namespace

KitPart::KitPart() : root(std::make_unique<KitCollisionGeometry>(0u))
{
    NoteShapeChange();
    root->SetPart(this);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, EmptyShape(), ToBulletVector(unitInertia));
    body = std::make_unique<JointAwareBody>(info);
    body->setUserPointer(this);
    body->setActivationState(DISABLE_DEACTIVATION);
    ApplyMotion();
}

// ForgetParts takes the joint off this part's list, so the loop ends, whereas a range-based for
// would lose its place. The part then leaves its universe while its body and shape still exist.
KitPart::~KitPart()
{
    // Joints outlive neither part in Bullet: they let go of it here.
    while (!joints.empty())
        joints.back()->ForgetParts();
    if (universe)
        universe->RemovePart(*this);
    root.reset();
}

bool KitPart::HasJointWith(const btCollisionObject* other) const
{
    for (const KitJoint* joint : joints)
    {
        // A joint outside a universe does not count, so its parts still collide.
        if (!joint->GetUniverse())
            continue;
        const KitPart* partner = joint->GetPart(0) == this ? joint->GetPart(1) : joint->GetPart(0);
        if (partner && partner->GetBody() == other)
            return true;
    }
    return false;
}

void KitPart::SetTransform(const KitTransform& transform)
{
    const btTransform pose = ToBulletTransform(transform);
    body->setWorldTransform(pose);
    // Bullet interpolates from this second pose; left behind, it would still show the old place.
    body->setInterpolationWorldTransform(pose);
    if (universe)
        universe->UpdateBounds(*this);
}

KitTransform KitPart::GetTransform() const
{
    return FromBulletTransform(body->getWorldTransform());
}

void KitPart::SetControl(KitControl newControl)
{
    control = newControl;
    ApplyMotion();
}

void KitPart::Freeze(bool freeze)
{
    if (frozen == freeze)
        return;
    frozen = freeze;
    ApplyMotion();
}

bool KitPart::IsDynamic() const
{
    return control == KitControl::Dynamic && !frozen;
}

void KitPart::ApplyMotion()
{
    if (frozen)
    {
        // Stops the body at once, even when the rest of the change is left to the universe.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (universe)
        universe->MarkMotionChanged(*this);
    else
        TakeMotion();
}

namespace {

// Leaves at most one of the two bits set: none for a dynamic part, otherwise kinematic or static.
// A frozen motorised part comes out static, as both callers ask for kinematic only while the part
// is not frozen.
int FlagsFor(int flags, bool dynamic, bool kinematic)
{
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (dynamic)
        return flags;
    return flags | (kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
}

} // namespace

void KitPart::TakeMotion()
{
    const bool dynamic = IsDynamic();
    // Unit inertia (0.4, 0.4, 0.4) with mass 5 gives (2, 2, 2).
    if (dynamic)
        body->setMassProps(mass, btVector3(unitInertia[0], unitInertia[1], unitInertia[2]) * mass);
    else
        body->setMassProps(0.0, btVector3(0, 0, 0));
    // Has to follow setMassProps, which sets the static flag itself for mass 0, also on a
    // kinematic body.
    body->setCollisionFlags(
        FlagsFor(body->getCollisionFlags(), dynamic, control == KitControl::Motorised && !frozen));
    body->updateInertiaTensor();
    if (frozen)
    {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

// Compares the body with what TakeMotion would write, using the same divisions as Bullet's
// setMassProps, so that exact equality holds for a body already up to date.
bool KitPart::BodyHasMotion() const
{
    const bool dynamic = IsDynamic();
    const int flags = body->getCollisionFlags();
    if (flags != FlagsFor(flags, dynamic, control == KitControl::Motorised && !frozen))
        return false;
    if (!dynamic)
        return body->getInvMass() == 0.0;
    const btVector3 inertia = btVector3(unitInertia[0], unitInertia[1], unitInertia[2]) * mass;
    const btVector3 inverse(inertia.x() != 0.0 ? 1.0 / inertia.x() : 0.0,
                            inertia.y() != 0.0 ? 1.0 / inertia.y() : 0.0,
                            inertia.z() != 0.0 ? 1.0 / inertia.z() : 0.0);
    return body->getInvMass() == 1.0 / mass && body->getInvInertiaDiagLocal() == inverse;
}

void KitPart::SetLinearVelocity(double x, double y, double z)
{
    body->setLinearVelocity(btVector3(x, y, z));
}

void KitPart::SetAngularVelocity(double x, double y, double z)
{
    body->setAngularVelocity(btVector3(x, y, z));
}

void KitPart::GetLinearVelocity(double out[3]) const
{
    Store(body->getLinearVelocity(), out);
}

void KitPart::GetAngularVelocity(double out[3]) const
{
    Store(body->getAngularVelocity(), out);
}

void KitPart::SetDamping(double linear, double angular)
{
    body->setDamping(linear, angular);
}

double KitPart::GetLinearDamping() const
{
    return body->getLinearDamping();
}

double KitPart::GetAngularDamping() const
{
    return body->getAngularDamping();
}

namespace {

// Speed falls as exp(-c / m * t) under a viscous force -c v; Bullet multiplies it by
// (1 - d)^t.
double FractionOf(double viscous, double mass)
{
    if (viscous <= 0.0)
        return 0.0;
    // A coefficient of 2 on mass 4 gives 1 - exp(-0.5), about 0.393: after one second 0.607 of the
    // speed is left. A mass of 0 or less counts as 1.
    return 1.0 - std::exp(-viscous / (mass > 0.0 ? mass : 1.0));
}

} // namespace

// The fraction rests on the mass at the time of the call, and SetMass does not work it out again:
// set the mass first.
void KitPart::SetViscousDamping(double linear, double angular)
{
    body->setDamping(FractionOf(linear, mass), FractionOf(angular, mass));
}

void KitPart::SetViscousLinearDamping(double linear)
{
    body->setDamping(FractionOf(linear, mass), body->getAngularDamping());
}

double KitPart::GetViscousLinearDamping() const
{
    const double fraction = body->getLinearDamping();
    // A full loss within a second would need the logarithm of 0 below.
    if (fraction >= 1.0)
        return std::numeric_limits<double>::infinity();
    return -std::log(1.0 - fraction) * (mass > 0.0 ? mass : 1.0);
}

void KitPart::AddForceAtPosition(const double force[3], const double position[3])
{
    if (!IsDynamic())
        return;
    // applyForce wants the lever arm from the body's origin: a force (0,0,1) applied 2 along x
    // from it gives a torque of (0,-2,0).
    body->applyForce(ToBulletVector(force), ToBulletVector(position) - body->getWorldTransform().getOrigin());
    Wake();
}

void KitPart::ResetDynamics()
{
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Forces added since the last step would otherwise still act in the next one.
    body->clearForces();
}

void KitPart::AddTorque(const double torque[3])
{
    if (!IsDynamic())
        return;
    body->applyTorque(ToBulletVector(torque));
    Wake();
}

void KitPart::SetMass(double newMass)
{
    mass = newMass;
    ApplyMotion();
}

// Stores the inertia for mass 1, so that SetMass only has to scale it.
void KitPart::ComputeMassProperties()
{
    // An empty compound has no bounds to take inertia from.
    if (root->GetChildCount() == 0)
    {
        unitInertia[0] = unitInertia[1] = unitInertia[2] = 1.0;
    }
    else
    {
        btVector3 inertia;
        root->GetShape()->calculateLocalInertia(1.0, inertia);
        Store(inertia, unitInertia);
    }
    ApplyMotion();
}

void KitPart::Wake()
{
    body->activate(true);
}

void KitPart::AddOwnedGeometry(std::unique_ptr<KitCollisionGeometry> geometry)
{
    root->AddChild(std::move(geometry));
}

void KitPart::AddBorrowedGeometry(KitCollisionGeometry* geometry)
{
    root->AddBorrowedChild(geometry);
}

bool KitPart::RemoveGeometry(KitCollisionGeometry* geometry)
{
    return root->RemoveChild(geometry);
}

u32 KitPart::GetGeometryCount() const
{
    return root->GetChildCount();
}

KitCollisionGeometry* KitPart::GetGeometry(u32 index) const
{
    return root->GetChild(index);
}

KitCollisionGeometry* KitPart::GetLastGeometry() const
{
    // For an empty part count - 1 would wrap round, as the count is unsigned.
    return root->GetChildCount() == 0 ? nullptr : root->GetChild(root->GetChildCount() - 1);
}

void KitPart::NoteShapeChange()
{
    // One counter serves all parts, so two parts never share a shape version; the first is 1.
    static std::atomic<u64> lastVersion{0};
    shapeVersion = ++lastVersion;
}

void KitPart::UpdateGeometry()
{
    root->Refresh();
    UseShape();
}

// The part leaves its universe for the swap and joins it again afterwards, so that Bullet does not
// go on with bounds and contacts of the old shape.
void KitPart::UseShape()
{
    btCollisionShape* shape = root->GetChildCount() == 0 ? EmptyShape() : root->GetShape();
    KitUniverse* inWorld = universe;
    if (inWorld)
        inWorld->RemovePart(*this);
    body->setCollisionShape(shape);
    if (inWorld)
        inWorld->AddPart(*this);
}

} // namespace VARO
