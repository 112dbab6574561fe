#include "Connectivity/RigidElement.h"

#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/Scene.h"
#include "Physics/Interfaces/BaseBrickPhysicsScene.h"

namespace VARO {

RigidElement::RigidElement(InterfacePointer<BaseBrickPhysicsRigidElement> physics)
    : physicsElement(std::move(physics))
{
    boundingBox.SetEmpty();
    if (physicsElement)
        physicsElement->SetOwner(this);
}

void RigidElement::GetBoundingBox(BoundingBox& box, bool world)
{
    box = boundingBox;
    if (!world || primitiveRigidElements.IsEmpty())
        return;
    Matrix3D placement;
    GetWorldTransformation(placement);
    box = boundingBox * placement;
}

Scene* RigidElement::GetScene()
{
    return hingedElement ? hingedElement->GetScene() : nullptr;
}

void RigidElement::FinalRelease()
{
    while (!connections.IsEmpty())
        connections.GetConnection(0)->Dissolve();
    TakePrimitivesOutOfTheBody();
    for (const RefPointer<PrimitiveRigidElement>& element : primitiveRigidElements)
    {
        if (element->GetRigidElement() == this)
            element->SetRigidElement(nullptr);
    }
    primitiveRigidElements.Clear();
    if (physicsElement)
    {
        if (BaseBrickPhysicsScene* physicsScene = physicsElement->GetScene())
            physicsScene->RemoveRigidElement(physicsElement.Get());
        physicsElement->SetOwner(nullptr);
    }
    Element::FinalRelease();
}

void RigidElement::TakePrimitivesOutOfTheBody()
{
    // The primitives may outlive the body: none may keep pointing at it.
    if (!physicsElement || !physicsElement->GetScene())
        return;
    for (const RefPointer<PrimitiveRigidElement>& element : primitiveRigidElements)
    {
        for (const RefPointer<PrimitiveElement>& primitive : element->GetPrimitiveElements())
        {
            BaseBrickPhysicsPrimitiveElement* volumes = primitive->GetPhysicsElement();
            if (volumes && volumes->GetRigidElement() == physicsElement.Get())
                physicsElement->RemovePrimitiveElement(volumes);
        }
    }
}

void RigidElement::GetWorldTransformation(Matrix3D& out) const
{
    if (physicsElement)
        physicsElement->GetTransformation(out);
    else
        out.SetIdentity();
}

void RigidElement::AddPrimitiveRigidElement(PrimitiveRigidElement* element)
{
    Matrix3D world;
    element->GetWorldTransformation(world);
    Matrix3D placement;
    GetWorldTransformation(placement);
    Matrix3D inverse;
    if (!inverse.Invert(placement))
        inverse.SetIdentity();
    element->SetTransformation(inverse * world);
    element->SetRigidElement(this);
    primitiveRigidElements.Append(RefPointer<PrimitiveRigidElement>(element));
    PlacePrimitives(element);
    OnPrimitiveRigidElementChanged(element);
}

void RigidElement::PlacePrimitives(PrimitiveRigidElement* element)
{
    if (!physicsElement || !physicsElement->GetScene())
        return;
    for (const RefPointer<PrimitiveElement>& primitive : element->GetPrimitiveElements())
    {
        if (primitive->GetPhysicsElement())
            physicsElement->AddPrimitiveElement(primitive->GetPhysicsElement(),
                                                element->GetTransformation() * primitive->GetStoredTransformation());
    }
}

void RigidElement::OnPrimitiveRigidElementChanged(PrimitiveRigidElement* element)
{
    GrowBounds(element);
    if (Scene* scene = GetScene())
        scene->MarkRigidElementChanged(this);
}

void RigidElement::GrowBounds(PrimitiveRigidElement* element)
{
    BoundingBox elementBox;
    element->GetBoundingBox(elementBox, false);
    if (element->GetPrimitiveElements().IsEmpty())
        return;
    boundingBox.Union(elementBox * element->GetTransformation());
    boundingSphere = Sphere(boundingBox);
}

RigidElement::~RigidElement() = default;

} // namespace VARO
