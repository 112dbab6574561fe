#include "Connectivity/HingedElement.h"

#include "Base/Geometry/BoundingBox.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

void HingedElement::GetBoundingBox(BoundingBox& box, bool world)
{
    box.SetEmpty();
    for (const RefPointer<RigidElement>& element : rigidElements)
    {
        BoundingBox elementBox;
        element->GetBoundingBox(elementBox, world);
        box.Union(elementBox);
    }
}

void HingedElement::AddRigidElement(RigidElement* element)
{
    rigidElements.Append(RefPointer<RigidElement>(element));
    element->SetHingedElement(this);
}

void HingedElement::ReleaseRigidElements()
{
    for (const RefPointer<RigidElement>& element : rigidElements)
    {
        if (element->GetHingedElement() == this)
            element->SetHingedElement(nullptr);
    }
    rigidElements.Clear();
}

HingedElement::~HingedElement() = default;

} // namespace VARO

namespace VARO {

void HingedElement::RemoveRigidElement(RigidElement* element)
{
    RefPointer<RigidElement> keep(element);
    if (rigidElements.RemoveUnordered(keep) && element->GetHingedElement() == this)
        element->SetHingedElement(nullptr);
}

HingedElement* HingedElement::Merge(HingedElement* other)
{
    if (other == this)
        return other;
    HingedElement* survivor = rigidElements.GetSize() > other->rigidElements.GetSize() ? this : other;
    RefPointer<HingedElement> absorbed(survivor == this ? other : this);
    for (const RefPointer<RigidElement>& element : absorbed->rigidElements)
    {
        survivor->rigidElements.Append(element);
        element->SetHingedElement(survivor);
    }
    absorbed->rigidElements.Clear();
    if (absorbed->scene)
        absorbed->scene->RemoveHingedElement(absorbed.Get());
    return survivor;
}

} // namespace VARO
