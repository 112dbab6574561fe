/*
 * Answers questions about a placed brick and passes its hidden state on by walking its parts and
 * their elements. The part list is the shared state: it gives the brick its box, its scene and the
 * elements to test against each other. Parts enter and leave it through Part::SetBrick, and a
 * brick without parts has no scene and an empty box.
 */
#include "Connectivity/Brick.h"

#include "Base/Geometry/BoundingBox.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

// The elements of a brick in part order and, within a part, in bone order.
BasicArray<PrimitiveElement*> CollectElements(const BasicArray<RefPointer<Part>>& parts)
{
    // Plain pointers are enough because the parts hold the references. Empty slots in a part's
    // element list are left out.
    BasicArray<PrimitiveElement*> elements;
    for (const RefPointer<Part>& part : parts)
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (element)
                elements.Append(element.Get());
        }
    }
    return elements;
}

// Every field pair of two elements that connects rigidly or freely.
void AppendConnections(PrimitiveElement* a, PrimitiveElement* b, BasicArray<PrimitiveConnectionInfo>& out)
{
    for (const RefPointer<ConnectionField>& fieldA : a->GetFields())
    {
        const Matrix3D worldA = a->GetStoredTransformation() * fieldA->GetTransformation();
        for (const RefPointer<ConnectionField>& fieldB : b->GetFields())
        {
            const Matrix3D worldB = b->GetStoredTransformation() * fieldB->GetTransformation();
            // Fresh for each field pair, as each connected pair gets its own record: two elements
            // joined at two field pairs give two records.
            ConnectionFieldIndices indices;
            const u32 result = fieldA->TestConnection(worldA, fieldB.Get(), worldB, indices);
            if (ConnectionResult::IsConnected(result))
                out.Append(PrimitiveConnectionInfo{a, b, fieldA.Get(), fieldB.Get(), indices});
        }
    }
}

} // namespace

Brick::Brick(u32 design) : designID(design) {}

Part* Brick::GetPart(u32 index)
{
    return parts[index].Get();
}

void Brick::GetBoundingBox(BoundingBox& box, bool world)
{
    box.SetEmpty();
    for (const RefPointer<Part>& part : parts)
    {
        BoundingBox partBox;
        part->GetBoundingBox(partBox, world);
        box.Union(partBox);
    }
}

Scene* Brick::GetScene()
{
    return parts.IsEmpty() ? nullptr : parts[0]->GetScene();
}

void Brick::AppendPart(Part* part)
{
    parts.Append(RefPointer<Part>(part));
}

void Brick::RemovePart(Part* part)
{
    parts.Remove(RefPointer<Part>(part));
}

void Brick::SetHidden(bool hide)
{
    if (hide == hidden)
        return;
    hidden = hide;
    Scene* scene = GetScene();
    // Without a scene there is nothing to mark, but the parts and elements still take the new
    // state.
    const bool mark = scene && scene->trackHiddenChanges;
    for (const RefPointer<Part>& part : parts)
    {
        part->SetHiddenFlag(hide);
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (element)
                element->SetHidden(hide, mark, scene);
        }
    }
}

void Brick::GetInternalConnections(BasicArray<PrimitiveConnectionInfo>& out)
{
    const BasicArray<PrimitiveElement*> elements = CollectElements(parts);
    if (elements.GetSize() < 2)
        return;
    for (u32 i = 0; i < elements.GetSize(); ++i)
    {
        // Starting at i + 1 tests each pair once and no element against itself: three elements
        // give (0, 1), (0, 2) and (1, 2).
        for (u32 j = i + 1; j < elements.GetSize(); ++j)
            AppendConnections(elements[i], elements[j], out);
    }
}

} // namespace VARO
