/*
 * Groups primitive elements by the brick their part belongs to. A map from brick to group lasts
 * for one call: an element whose brick is already in it joins that group, any other opens a new
 * one.
 */
#include "KIVLib/BuildingView/ConceptBrick.h"

#include "Base/BasicMap.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

ConceptBrick::ConceptBrick(PrimitiveElement* first)
{
    elements.Append(RefPointer<PrimitiveElement>(first));
}

void ConceptBrick::CreateFromScene(BasicArray<RefPointer<ConceptBrick>>& out, Scene* scene)
{
    if (!scene)
        return;
    const BasicArray<RefPointer<PrimitiveElement>> copy(scene->GetPrimitiveElements());
    CreateFromElements(out, copy);
}

void ConceptBrick::CreateFromElements(BasicArray<RefPointer<ConceptBrick>>& out,
                                      const BasicArray<RefPointer<PrimitiveElement>>& elements)
{
    BasicMap<Brick*, ConceptBrick*> byBrick;
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        Part* part = element->GetPart();
        Brick* brick = part ? part->GetBrick() : nullptr;
        if (ConceptBrick** found = brick ? byBrick.Lookup(brick) : nullptr)
        {
            (*found)->elements.Append(element);
            continue;
        }
        // An element without a part or a brick gets a group of its own and stays out of the map,
        // so loose elements are not lumped together.
        const RefPointer<ConceptBrick> made = Make<ConceptBrick>(element.Get());
        if (brick)
            byBrick.Insert(brick, made.Get());
        out.Append(made);
    }
}

} // namespace VARO
