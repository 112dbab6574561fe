/*
 * Keeps the shapes and description of an environment body and gives it a kit part while it stands
 * in a scene. The constructor only wraps the shapes; AddToScene makes the part, attaches the
 * shapes, sets mass and pose and applies the enabled state, and RemoveFromScene takes the part
 * away again. Between scenes, calls that act on the body do nothing, while the enabled state is
 * remembered for the next AddToScene. Lifetime is counted through AddRef and Release.
 */
#include "Physics/BulletPhysicsSceneryElement.h"

#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"

namespace VARO {

namespace {

// Terrain is what a scenery element is unless its flags hold the value 2.
constexpr u32 obstacleFlag = 2;
constexpr float massScale = 0.2f;

// Asks the geometry for its Bullet interface. A result that is not null carries a reference the
// caller must release.
BulletPhysicsGeometry* KitSideOfBulletPhysicsSceneryElement(PhysicsGeometry* geometry)
{
    if (!geometry)
        return nullptr;
    void* out = nullptr;
    geometry->QueryInterface(BulletPhysicsGeometry::GetInterfaceId(), &out);
    return static_cast<BulletPhysicsGeometry*>(out);
}

void WidenBulletPhysicsSceneryElement(const Vector3& vector, double out[3])
{
    out[0] = vector.x;
    out[1] = vector.y;
    out[2] = vector.z;
}

} // namespace

BulletPhysicsSceneryElement::BulletPhysicsSceneryElement(const PhysicsShape* entries, u32 count,
                                                         const Matrix3D& transformation,
                                                         const PhysicsElementDescription* attributes)
    : BulletPhysicsSceneElement(BulletBodyKind::Scenery), placed(transformation)
{
    description.frame = transformation;
    // Attributes replace the whole description, including the frame just set from the
    // transformation.
    if (attributes)
        description = *attributes;
    // A null entries pointer gives an element without shapes, whatever the count.
    for (u32 i = 0; i < count && entries; ++i)
    {
        BulletPhysicsGeometry* geometry = KitSideOfBulletPhysicsSceneryElement(entries[i].geometry);
        if (!geometry)
        {
            KitMessages::Write(KitMessageChannel::Warning,
                               "BulletPhysicsSceneryElement: a shape's geometry is not a Bullet geometry.\n");
            continue;
        }
        shapes.push_back(std::make_unique<BulletPhysicsPlacedGeometry>(0, geometry, entries[i].placement,
                                                                       entries[i].configuration));
        shapes.back()->SetFilter(&filter);
        // Gives back the reference taken by the interface query, once the placed shape has been
        // built from the geometry.
        geometry->Release();
    }
}

// The body has to go while the shapes and the filter it was built with still exist; members are
// destroyed only after this runs.
BulletPhysicsSceneryElement::~BulletPhysicsSceneryElement()
{
    RemoveFromScene();
}

u32 BulletPhysicsSceneryElement::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsSceneryElement>(id, this, out))
        return InterfaceResult::Ok;
    if (AnswerInterface<PhysicsSceneElement>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BulletPhysicsSceneryElement::Release()
{
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

void BulletPhysicsSceneryElement::GetTransformation(Matrix3D& out) const
{
    out = part ? part->GetTransform().ToMatrix() : placed;
}

// A negative scalar marks a frame to be reset on first use: -2 becomes 2 and the frame becomes
// identity, so later calls return it unchanged. The pointer reaches into this element and lives no
// longer than it does.
const Matrix3D* BulletPhysicsSceneryElement::GetFrame()
{
    if (description.scalar < 0.0f)
    {
        description.frame.SetIdentity();
        description.scalar = -description.scalar;
    }
    return &description.frame;
}

bool BulletPhysicsSceneryElement::GetShape(u32 index, PhysicsShape& out) const
{
    if (index >= shapes.size())
        return false;
    void* geometry = nullptr;
    // The query supplies the caller's reference. When it fails, out is left untouched.
    shapes[index]->GetGeometry()->QueryInterface(PhysicsGeometry::GetInterfaceId(), &geometry);
    if (!geometry)
        return false;
    out.geometry = static_cast<PhysicsGeometry*>(geometry);
    out.placement = shapes[index]->GetPlacement();
    out.configuration = shapes[index]->GetConfiguration();
    return true;
}

void BulletPhysicsSceneryElement::SetEnabled(bool enable)
{
    if (description.scalar == 0.0f || enable == enabled)
        return;
    // Stored even without a body, since AddToScene reads it to decide whether the new part starts
    // frozen.
    enabled = enable;
    if (part)
        part->Freeze(!enabled);
}

void BulletPhysicsSceneryElement::SetLinearVelocity(const Vector3& velocity)
{
    if (part)
        part->SetLinearVelocity(velocity.x, velocity.y, velocity.z);
}

void BulletPhysicsSceneryElement::AddForce(const Vector3& force)
{
    if (!part)
        return;
    double kitForce[3];
    WidenBulletPhysicsSceneryElement(force, kitForce);
    const KitTransform pose = part->GetTransform();
    // The translation starts at element 12 of the pose, so the force acts at the body's own
    // origin.
    part->AddForceAtPosition(kitForce, pose.m + 12);
}

void BulletPhysicsSceneryElement::AddForceAtPosition(const Vector3& force, const Vector3& position)
{
    if (!part)
        return;
    double kitForce[3], kitPosition[3];
    WidenBulletPhysicsSceneryElement(force, kitForce);
    WidenBulletPhysicsSceneryElement(position, kitPosition);
    part->AddForceAtPosition(kitForce, kitPosition);
}

// The scene must not be null. An element that already stands in a scene is taken out first, so
// this also serves to move it.
void BulletPhysicsSceneryElement::AddToScene(BulletPhysicsScene* newScene, const Matrix3D& transformation,
                                             u32 newFlags)
{
    RemoveFromScene();
    scene = newScene;
    SetKind(newFlags & obstacleFlag ? BulletBodyKind::Terrain : BulletBodyKind::Scenery);
    flags = newFlags;
    part = std::make_unique<KitPart>();
    part->SetControl(KitControl::Dynamic);
    // Cast to the interface first, because a void pointer forgets its type and whoever reads it
    // back must cast to exactly this one.
    part->SetUserData(static_cast<PhysicsSceneryElement*>(this));
    scene->GetKitUniverse().AddPart(*part);
    for (auto& shape : shapes)
    {
        shape->SetKind(newFlags);
        AttachShape(&filter, nullptr, *shape, false);
    }
    if (part->GetGeometryCount() > 0)
    {
        // Mass can be worked out only after the shapes are attached; a part without geometry skips
        // this.
        part->UpdateGeometry();
        part->ComputeMassProperties();
        if (part->IsDynamic())
            part->SetMass(massScale * part->GetMass() / GetMassFactor());
    }
    // Kept so that GetTransformation still has an answer once the body is gone.
    placed = transformation;
    part->SetTransform(KitTransform::FromMatrix(transformation));
    if (enabled)
        part->UpdateGeometry();
    else
        part->Freeze(true);
}

void BulletPhysicsSceneryElement::RemoveFromScene()
{
    DestroyPart();
    scene = nullptr;
}

} // namespace VARO
