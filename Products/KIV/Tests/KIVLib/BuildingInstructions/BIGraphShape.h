/*
 * Builds small connection graphs from bare primitives, so that a test can state a graph as a node
 * count and a list of index pairs. The constructor first creates the primitives, then gathers the
 * links, and last gives each primitive its finished map. Later calls address the primitives by the
 * same indices.
 */
#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace VARO::Testing {

// Primitives made without a scene and linked by the edges given, both ways.
struct GraphShape
{
    // Indices in edges must be below count, as they are used unchecked. A node named in no edge
    // gets an empty map.
    GraphShape(u32 count, std::initializer_list<std::pair<u32, u32>> edges)
    {
        for (u32 i = 0; i < count; ++i)
            nodes.push_back(Make<BIBrickPrimitive>());
        std::vector<BIBrick::ConnectionMap> maps(count);
        for (const auto& [a, b] : edges)
        {
            // Each way gets its own Connection, which lets AddDirection store opposite directions
            // for the two ends.
            maps[a][nodes[b].Get()] = Make<BIBrick::Connection>();
            maps[b][nodes[a].Get()] = Make<BIBrick::Connection>();
        }
        for (u32 i = 0; i < count; ++i)
            nodes[i]->SetConnections(maps[i]);
    }
    BIBrickPrimitive* operator[](u32 i) const { return nodes[i].Get(); }
    BIBrick::PrimitiveSet Of(std::initializer_list<u32> members) const
    {
        BIBrick::PrimitiveSet set;
        for (u32 member : members)
            set.Insert(nodes[member].Get());
        return set;
    }
    BIBrick::PrimitiveSet All() const
    {
        BIBrick::PrimitiveSet set;
        for (const auto& node : nodes)
            set.Insert(node.Get());
        return set;
    }

    std::vector<RefPointer<BIBrickPrimitive>> nodes;
    // Gives the link from a to b (and back) a free direction of its own.
    void AddDirection(u32 a, u32 b, const Vector3& direction) const
    {
        (*nodes[a]->GetConnections().Lookup(nodes[b].Get()))->AddDirection(direction, 1.0f);
        (*nodes[b]->GetConnections().Lookup(nodes[a].Get()))->AddDirection(-direction, 1.0f);
    }
};

} // namespace VARO::Testing
