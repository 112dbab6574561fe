/*
 * Proposes sets of primitives that belong to the same rigid body. Analyze collects the distinct
 * bodies met in the graph, maps the elements of each sub-body back to the primitives holding them,
 * and offers every sub-body found in full. The union of the sub-bodies is offered last, and only
 * if none of them reached outside the graph.
 */
#include "KIVLib/BuildingInstructions/BIAnalyzerRigid.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

namespace {

BIBrickPrimitive* FindPrimitiveHolding(const BIBrick::PrimitiveSet& nodes, const PrimitiveElement* element)
{
    // A linear scan, run once per element of a sub-body; null tells the caller that the element
    // lies outside the graph.
    for (BIBrickPrimitive* primitive : nodes)
    {
        if (primitive->ContainsElement(element))
            return primitive;
    }
    return nullptr;
}

} // namespace

u32 BIAnalyzerRigid::Analyze(BIGraph& graph, SubstepArray& substeps)
{
    const BIBrick::PrimitiveSet& nodes = graph.GetNodes();
    // In the order first met rather than by address, so that proposals repeat from run to run.
    BasicArray<RigidElement*> bodies;
    BasicSet<RigidElement*> seen;
    for (BIBrickPrimitive* primitive : nodes)
    {
        for (PrimitiveElement* element : primitive->GetElements())
        {
            if (IsCancelled())
                return 0;
            PrimitiveRigidElement* part = element->GetPrimitiveRigidElement();
            RigidElement* body = part ? part->GetRigidElement() : nullptr;
            if (body && seen.Insert(body).second)
                bodies.Append(body);
        }
    }
    // The upper bound for sub-bodies and whole bodies alike: of 9 nodes a proposal may cover 4.
    const u32 half = nodes.GetSize() / 2;
    u32 count = 0;
    for (RigidElement* body : bodies)
    {
        BIBrick::PrimitiveSet whole;
        bool complete = true;
        for (const RefPointer<PrimitiveRigidElement>& part : body->GetPrimitiveRigidElements())
        {
            if (IsCancelled())
                return count;
            BIBrick::PrimitiveSet members;
            bool found = true;
            for (const RefPointer<PrimitiveElement>& element : part->GetPrimitiveElements())
            {
                BIBrickPrimitive* holder = FindPrimitiveHolding(nodes, element.Get());
                if (!holder)
                {
                    found = false;
                    break;
                }
                // Several elements can share a holder, and the set then counts it once.
                members.Insert(holder);
            }
            if (!found)
            {
                // This rules out the whole body, but the loop goes on because later sub-bodies can
                // still be proposed by themselves.
                complete = false;
                continue;
            }
            if (CreateSubstep(members, substeps, minimumSize, half))
                ++count;
            if (complete)
            {
                for (BIBrickPrimitive* member : members)
                    whole.Insert(member);
            }
        }
        // For a body with a single sub-body this is the same set again, which CreateSubstep either
        // finds among the substeps or turns down for its size a second time, so it is not counted
        // twice.
        if (complete && CreateSubstep(whole, substeps, minimumSize, half))
            ++count;
    }
    return count;
}

} // namespace VARO
