#include "Physics/BulletPhysicsRigidElement.h"

#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitUniverse.h"

namespace VARO {

namespace {

double SquaredLength(const double v[3])
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

} // namespace

BulletPhysicsRigidElement::BulletPhysicsRigidElement()
    : BulletPhysicsSceneElement(BulletBodyKind::RigidElement)
{
}

BulletPhysicsRigidElement::~BulletPhysicsRigidElement()
{
    DestroyPart();
}

BulletBodyShapeIndex& BulletPhysicsRigidElement::GetShapeIndex()
{
    std::call_once(shapeIndexMade, [this] { shapeIndex = std::make_unique<BulletBodyShapeIndex>(); });
    return *shapeIndex;
}

BulletPhysicsScene* BulletPhysicsRigidElement::GetBulletScene() const
{
    return dynamic_cast<BulletPhysicsScene*>(GetScene());
}

void BulletPhysicsRigidElement::ReadTransformation(Matrix3D* out)
{
    if (!out)
        return;
    if (part)
        *out = part->GetTransform().ToMatrix();
    else
        GetTransformation(*out);
}

void BulletPhysicsRigidElement::SetTransformation(const Matrix3D& transformation)
{
    if (part)
    {
        // Placing the part brings its collision bounds along.
        part->SetTransform(KitTransform::FromMatrix(transformation));
        part->Wake();
    }
    SetStoredTransformation(transformation);
}

KitTransform BulletPhysicsRigidElement::GetPose()
{
    if (part)
        return part->GetTransform();
    Matrix3D transformation;
    GetTransformation(transformation);
    return KitTransform::FromMatrix(transformation);
}

void BulletPhysicsRigidElement::TakeBodyPose()
{
    if (part)
        SetStoredTransformation(part->GetTransform().ToMatrix());
}

void BulletPhysicsRigidElement::RestorePose(const KitTransform& pose, const Matrix3D& transformation)
{
    SetTransformation(transformation);
    // The single-precision matrix alone would not give back the body's last digits.
    if (part)
        part->SetTransform(pose);
}

bool BulletPhysicsRigidElement::IsMoving()
{
    if (!part)
        return false;
    double linear[3], angular[3];
    part->GetLinearVelocity(linear);
    part->GetAngularVelocity(angular);
    return SquaredLength(linear) > 1e-6 && SquaredLength(angular) > 1e-6;
}

void BulletPhysicsRigidElement::ClearDamping()
{
    if (part)
        part->SetDamping(0.0, 0.0);
}

void BulletPhysicsRigidElement::OnAddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive)
{
    if (!part || primitive->GetShapeCount() == 0)
        return;
    auto* kitPrimitive = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive);
    if (!kitPrimitive)
    {
        KitMessages::Write(KitMessageChannel::Warning,
                           "BulletPhysicsRigidElement::OnAddPrimitiveElement: rigidBody not a "
                           "BulletPhysicsPrimitiveElement.\n");
        return;
    }
    BulletPhysicsScene* scene = GetBulletScene();
    KitCollisionGeometry* shown = kitPrimitive->GetBodyGeometry();
    if (!scene || (shown && IsInABody(*shown)))
        return;
    KitCollisionGeometry& geometry = kitPrimitive->UseBodyGeometry(scene->GetShapeSets());
    geometry.SetTransform(KitTransform::FromMatrix(kitPrimitive->GetTransformation()));
    AttachGeometry(geometry, false);
}

void BulletPhysicsRigidElement::OnRemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive)
{
    if (!part || part->GetGeometryCount() == 0)
        return;
    auto* kitPrimitive = dynamic_cast<BulletPhysicsPrimitiveElement*>(primitive);
    if (!kitPrimitive)
    {
        KitMessages::Write(KitMessageChannel::Warning,
                           "BulletPhysicsRigidElement::OnRemovePrimitiveElement: rigidBody not a "
                           "BulletPhysicsPrimitiveElement.\n");
        return;
    }
    if (KitCollisionGeometry* shown = kitPrimitive->GetBodyGeometry())
        DetachGeometry(*shown);
}

void BulletPhysicsRigidElement::Build()
{
    if (GetPrimitives().IsEmpty())
        DestroyPart();
    else if (!part)
        CreateBody();
    else
        // Shapes came or went since the last build; the body takes them in once, here.
        part->UpdateGeometry();
    BaseBrickPhysicsRigidElement::Build();
}

void BulletPhysicsRigidElement::CreateBody()
{
    BulletPhysicsScene* scene = GetBulletScene();
    if (!scene)
        return;
    part = std::make_unique<KitPart>();
    Matrix3D transformation;
    GetTransformation(transformation);
    part->SetTransform(KitTransform::FromMatrix(transformation));
    const bool dynamic = GetKind() >= BulletBodyKind::RigidElement && GetKind() <= 3;
    if (dynamic)
        part->SetControl(KitControl::Dynamic);
    for (BaseBrickPhysicsPrimitiveElement* primitive : GetPrimitives())
        OnAddPrimitiveElement(primitive);
    part->UpdateGeometry();
    if (dynamic)
    {
        part->ComputeMassProperties();
        part->SetMass(1.0);
    }
    part->Freeze(true);
    part->SetUserData(static_cast<PhysicsRigidElement*>(this));
    scene->GetKitUniverse().AddPart(*part);
}

} // namespace VARO
