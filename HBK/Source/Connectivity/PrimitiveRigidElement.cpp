#include "Connectivity/PrimitiveRigidElement.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

void PrimitiveRigidElement::GetBoundingBox(BoundingBox& box, bool world)
{
    box = boundingBox;
    if (!world || primitiveElements.IsEmpty())
        return;
    Matrix3D placement;
    GetWorldTransformation(placement);
    box = boundingBox * placement;
}

Scene* PrimitiveRigidElement::GetScene()
{
    return rigidElement ? rigidElement->GetScene() : nullptr;
}

void PrimitiveRigidElement::FinalRelease()
{
    while (!connections.IsEmpty())
        connections.GetConnection(0)->Dissolve();
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        if (element->GetPrimitiveRigidElement() == this)
            element->SetPrimitiveRigidElement(nullptr);
    }
    primitiveElements.Clear();
    Element::FinalRelease();
}

void PrimitiveRigidElement::GetWorldTransformation(Matrix3D& out) const
{
    if (!rigidElement)
    {
        out = transformation;
        return;
    }
    Matrix3D rigid;
    rigidElement->GetWorldTransformation(rigid);
    Matrix3D::Multiply(out, rigid, transformation);
}

void PrimitiveRigidElement::AddPrimitiveElement(PrimitiveElement* element)
{
    Matrix3D world;
    element->GetTransformation(world);
    Matrix3D placement;
    GetWorldTransformation(placement);
    Matrix3D inverse;
    if (!inverse.Invert(placement))
        inverse.SetIdentity();
    element->SetStoredTransformation(inverse * world);
    element->SetPrimitiveRigidElement(this);
    primitiveElements.Append(RefPointer<PrimitiveElement>(element));

    BoundingBox elementBox;
    element->GetBoundingBox(elementBox, false);
    boundingBox.Union(elementBox * element->GetStoredTransformation());
    boundingSphere = Sphere(boundingBox);
    if (rigidElement)
        rigidElement->OnPrimitiveRigidElementChanged(this);
}

PrimitiveRigidElement::~PrimitiveRigidElement() = default;

} // namespace VARO
