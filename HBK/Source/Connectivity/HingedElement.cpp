/*
 * Keeps the list of rigid elements that form a hinged element, together with each member's link
 * back and remembered position. Adding, removing, merging and splitting change both sides. The
 * remembered position is a shortcut for lookups and is checked before use. Removing an element
 * does not split what remains; that takes a separate call to SplitIntoConnectedParts.
 */
#include "Connectivity/HingedElement.h"

#include "Base/Geometry/BoundingBox.h"
#include "Connectivity/ConnectedComponents.h"
#include "Connectivity/RigidConnection.h"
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
    element->SetPositionInHingedElement(rigidElements.GetSize() - 1);
    element->SetHingedElement(this);
}

// Tries the position the element remembers first, and searches the whole list when that slot is
// out of range or holds another element.
u32 HingedElement::FindRigidElement(const RigidElement* element) const
{
    const u32 position = element->GetPositionInHingedElement();
    if (position < rigidElements.GetSize() && rigidElements[position].Get() == element)
        return position;
    for (u32 i = 0; i < rigidElements.GetSize(); ++i)
    {
        if (rigidElements[i].Get() == element)
            return i;
    }
    return BasicArray<RefPointer<RigidElement>>::npos;
}

void HingedElement::NumberRigidElements(u32 first)
{
    for (u32 i = first; i < rigidElements.GetSize(); ++i)
        rigidElements[i]->SetPositionInHingedElement(i);
}

void HingedElement::ReleaseRigidElements()
{
    for (const RefPointer<RigidElement>& element : rigidElements)
    {
        // An element that already belongs to another hinged element keeps its link.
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
    // Erasing may drop the last reference to the element, which is still used below.
    RefPointer<RigidElement> keep(element);
    const u32 position = FindRigidElement(element);
    if (position == BasicArray<RefPointer<RigidElement>>::npos)
        return;
    rigidElements.EraseUnordered(position);
    // Another element may now stand in the gap and must learn its position. With 4 elements,
    // removing position 1 renumbers slot 1; removing position 3 leaves nothing there to renumber.
    if (position < rigidElements.GetSize())
        rigidElements[position]->SetPositionInHingedElement(position);
    if (element->GetHingedElement() == this)
        element->SetHingedElement(nullptr);
}

void HingedElement::SplitIntoConnectedParts()
{
    // Leaving the scene's list may drop the last reference to this object while the method still
    // runs.
    RefPointer<HingedElement> keep(this);
    if (rigidElements.IsEmpty())
    {
        if (scene)
            scene->RemoveHingedElement(this);
        return;
    }
    std::vector<BasicArray<RefPointer<RigidElement>>> components =
        FindConnectedComponents(rigidElements, [](RigidElement* element, BasicArray<RigidElement*>& out) {
            const auto& connections = element->GetConnections();
            for (u32 i = 0; i < connections.GetSize(); ++i)
                out.Append(connections.GetKey(i));
        });
    // This object keeps the first part and its place in the scene; the other parts move to new
    // hinged elements, where AddRigidElement resets their links.
    rigidElements = components[0];
    NumberRigidElements(0);
    for (std::size_t i = 1; i < components.size(); ++i)
    {
        RefPointer<HingedElement> part = Make<HingedElement>(scene);
        for (const RefPointer<RigidElement>& element : components[i])
            part->AddRigidElement(element.Get());
        if (scene)
            scene->AddHingedElement(part.Get());
    }
}

HingedElement* HingedElement::Merge(HingedElement* other)
{
    if (other == this)
        return other;
    // Fewer elements have to move this way: with 5 here and 2 in other, this one survives.
    HingedElement* survivor = rigidElements.GetSize() > other->rigidElements.GetSize() ? this : other;
    // The absorbed element may be this object, so it is held until the scene has let go of it.
    RefPointer<HingedElement> absorbed(survivor == this ? other : this);
    for (const RefPointer<RigidElement>& element : absorbed->rigidElements)
    {
        survivor->rigidElements.Append(element);
        element->SetPositionInHingedElement(survivor->rigidElements.GetSize() - 1);
        element->SetHingedElement(survivor);
    }
    absorbed->rigidElements.Clear();
    if (absorbed->scene)
        absorbed->scene->RemoveHingedElement(absorbed.Get());
    return survivor;
}

} // namespace VARO
