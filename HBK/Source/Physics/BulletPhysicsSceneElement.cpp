#include "Physics/BulletPhysicsSceneElement.h"

#include "Physics/BulletPhysicsPlacedGeometry.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"

namespace VARO {

BulletPhysicsSceneElement::BulletPhysicsSceneElement(u32 bodyKind) : kind(bodyKind) {}

BulletPhysicsSceneElement::~BulletPhysicsSceneElement()
{
    DestroyPart();
}

void BulletPhysicsSceneElement::AttachShape(BulletShapeCollisionFilter* filter,
                                            const Matrix3D* transformation,
                                            BulletPhysicsPlacedGeometry& shape, bool refresh)
{
    KitCollisionGeometry& geometry = shape.UseCollisionGeometry();
    shape.UpdateTransformation();
    if (IsInABody(geometry))
        return;
    if (transformation)
        geometry.SetTransform(KitTransform::FromMatrix(*transformation) * geometry.GetTransform());
    // The shape's geometry carries the shape, and through it the owner's filter.
    shape.SetFilter(filter);
    AttachGeometry(geometry, refresh);
}

bool BulletPhysicsSceneElement::IsInABody(const KitCollisionGeometry& geometry) const
{
    KitPart* holder = geometry.GetPart();
    if (!holder)
        return false;
    KitMessages::Write(KitMessageChannel::Warning,
                       holder == part.get()
                           ? "BulletPhysicsRigidElement::addRigidElements: cg alreadty added.\n"
                           : "BulletPhysicsRigidElement::addRigidElements: cg already added to another body.\n");
    return true;
}

void BulletPhysicsSceneElement::AttachGeometry(KitCollisionGeometry& geometry, bool refresh)
{
    if (!grouped)
    {
        part->AddBorrowedGeometry(&geometry);
    }
    else
    {
        KitCollisionGeometry* composite = part->GetLastGeometry();
        if (!composite || !composite->IsComposite() || composite->IsFull())
        {
            // Filled before it joins the body, so that the body's bounds tree gets it
            // where it stands.
            auto made = std::make_unique<KitCollisionGeometry>(compositeCapacity);
            made->AddBorrowedChild(&geometry);
            part->AddOwnedGeometry(std::move(made));
        }
        else
        {
            composite->AddBorrowedChild(&geometry);
        }
    }
    if (refresh)
        part->UpdateGeometry();
}

void BulletPhysicsSceneElement::DetachGeometry(KitCollisionGeometry& geometry)
{
    if (!part || geometry.GetPart() != part.get())
        return;
    KitCollisionGeometry* composite = geometry.GetParent();
    // A geometry of its own hangs from the part's root, which has no parent.
    if (!composite->GetParent())
    {
        part->RemoveGeometry(&geometry);
        return;
    }
    composite->RemoveChild(&geometry);
    if (composite->GetChildCount() == 0)
        part->RemoveGeometry(composite);
}

void BulletPhysicsSceneElement::DestroyPart()
{
    // The part lets go of the shapes' geometries and deletes its own composites.
    part.reset();
}

} // namespace VARO
