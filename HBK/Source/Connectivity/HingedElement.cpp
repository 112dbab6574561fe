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
