/*
 * Turns the brick groups stored in the model into substep proposals. Analyze first gathers the
 * graph's elements and the groups reached from their parts, then tests each group:
 * CollectGroupPrimitives maps its elements to primitives and fails if one lies outside the graph,
 * and the result must be connected before CreateSubstep gets it. The repository is reached through
 * the producer, which must therefore be set.
 */
#include "KIVLib/BuildingInstructions/BIAnalyzerGroups.h"

#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"

namespace VARO {

namespace {

// The group and every group inside it, each once, in the order first met, so that the
// proposals repeat from run to run.
void AppendGroupTree(BrickGroup* root, BasicArray<BrickGroup*>& order, BasicSet<BrickGroup*>& seen)
{
    BasicArray<BrickGroup*> pending;
    pending.Append(root);
    while (!pending.IsEmpty())
    {
        BrickGroup* group = pending.GetLast();
        pending.RemoveLast();
        if (!seen.Insert(group).second)
            continue;
        order.Append(group);
        const auto& children = group->GetGroups();
        // Children are pushed last to first so that the first child is popped next: the order is
        // parent, first child with its descendants, then second child.
        for (u32 i = children.GetSize(); i > 0; --i)
            pending.Append(children[i - 1].Get());
    }
}

} // namespace

u32 BIAnalyzerGroups::Analyze(BIGraph& graph, SubstepArray& substeps)
{
    ElementSet elements;
    BasicArray<BrickGroup*> groups;
    BasicSet<BrickGroup*> seen;
    for (BIBrickPrimitive* primitive : graph.GetNodes())
    {
        for (PrimitiveElement* element : primitive->GetElements())
        {
            // No substep has been made while gathering, so 0 is the true count here.
            if (IsCancelled())
                return 0;
            elements.Insert(element);
            if (element->GetPart() && element->GetPart()->GetGroup())
                AppendGroupTree(element->GetPart()->GetGroup(), groups, seen);
        }
    }
    // One less than the node count, so that CreateSubstep turns down a group that fills the graph:
    // with 5 nodes a group may have at most 4 primitives.
    const u32 largest = graph.GetNodes().GetSize() > 0 ? graph.GetNodes().GetSize() - 1 : 0;
    u32 count = 0;
    for (BrickGroup* group : groups)
    {
        if (IsCancelled())
            return count;
        BIBrick::PrimitiveSet members;
        if (!CollectGroupPrimitives(group, elements, members) || members.IsEmpty())
            continue;
        // A group covering the whole graph has a maximum of 0 left, which is no bound.
        if (largest == 0)
            continue;
        if (graph.IsConnectedSet(members) && CreateSubstep(members, substeps, minimumSize, largest))
            ++count;
    }
    return count;
}

bool BIAnalyzerGroups::CollectGroupPrimitives(const BrickGroup* root, const ElementSet& elements,
                                              BIBrick::PrimitiveSet& out) const
{
    const BIBrickRepository& repository = producer->GetHost().GetRepository();
    BasicArray<const BrickGroup*> pending;
    pending.Append(root);
    while (!pending.IsEmpty())
    {
        const BrickGroup* group = pending.GetLast();
        pending.RemoveLast();
        for (const RefPointer<Part>& part : group->GetParts())
        {
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                if (!element)
                    continue;
                // One foreign element rules out the whole group. By then out may hold some
                // primitives, so the caller must discard it on false.
                if (!elements.Contains(element.Get()))
                    return false;
                // An element for which the repository returns no primitive is passed over and does
                // not fail the group.
                if (BIBrickPrimitive* primitive = repository.GetPrimitive(element.Get(), false))
                    out.Insert(primitive);
            }
        }
        for (const RefPointer<BrickGroup>& child : group->GetGroups())
            pending.Append(child.Get());
    }
    return true;
}

} // namespace VARO
