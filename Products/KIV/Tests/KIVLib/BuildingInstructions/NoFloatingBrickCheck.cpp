/*
 * Walks a building order event by event and fails at the first brick that joins nothing placed
 * earlier although another brick of its connected piece is already there. It does so in two ways:
 * through the bricks' own neighbour lists, and through SceneJoints, which turns the scene's
 * element connections into a graph of brick indices. A counter over the same graph finds bricks
 * placed before a lower brick they are joined to. The overloads taking a map treat each list on
 * its own, starting with nothing placed.
 */
#include "NoFloatingBrickCheck.h"

#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace VARO::Testing {

namespace {

bool ConnectsTo(const BIBrick* brick, const BIBrick::PrimitiveSet& placed)
{
    BIBrick::PrimitiveSet neighbours;
    brick->CollectNeighbours(neighbours);
    for (BIBrickPrimitive* neighbour : neighbours)
    {
        if (placed.Contains(neighbour))
            return true;
    }
    return false;
}

// The brick must have at least one primitive, since the walk starts from its first. Passing all
// along keeps the piece to what this order places; a single placed primitive in it is enough.
bool PieceStarted(const BIBrick* brick, const BIBrick::PrimitiveSet& all, const BIBrick::PrimitiveSet& placed)
{
    BIBrick::PrimitiveSet piece;
    (*brick->GetPrimitives().begin())->CollectConnected(piece, all);
    for (BIBrickPrimitive* primitive : piece)
    {
        if (placed.Contains(primitive))
            return true;
    }
    return false;
}

// The list's bricks in order, and which of them the model scene joined: through any
// connection between their elements.
struct SceneJoints
{
    explicit SceneJoints(const BIEvent::EventList& order)
    {
        // Two passes are needed, because a connection can lead to a brick later in the list: the
        // first notes the brick index of every element, the second looks up the far end of each
        // connection.
        std::map<const PrimitiveElement*, u32> owner;
        for (const RefPointer<BIEvent>& event : order)
        {
            BIBrick* brick = event->GetBrick();
            // Events skipped here take no index, so indices count bricks and not events: if the
            // second event has no brick, the third event's brick gets index 1.
            if (!brick || brick->GetPrimitives().IsEmpty())
                continue;
            for (BIBrickPrimitive* primitive : brick->GetPrimitives())
                for (const PrimitiveElement* element : primitive->GetElements())
                    owner[element] = static_cast<u32>(bricks.size());
            bricks.push_back(brick);
        }
        joined.resize(bricks.size());
        for (u32 i = 0; i < bricks.size(); ++i)
            for (BIBrickPrimitive* primitive : bricks[i]->GetPrimitives())
                for (const PrimitiveElement* element : primitive->GetElements())
                {
                    const auto& connections = element->GetConnections();
                    for (u32 k = 0; k < connections.GetSize(); ++k)
                    {
                        // Elements outside the list have no owner and are passed over, as are
                        // joints within one brick. The set folds several connections between two
                        // bricks into one entry.
                        const auto other = owner.find(connections.GetKey(k));
                        if (other != owner.end() && other->second != i)
                            joined[i].insert(other->second);
                    }
                }
    }

    // Whether brick i lies lower than brick j.
    bool IsBelow(u32 i, u32 j) const
    {
        // The margin keeps bricks at nearly the same height from counting as below each other:
        // against 1.0, an underside at 0.95 is not lower, one at 0.85 is.
        return bricks[i]->GetBoundingBox().min.y < bricks[j]->GetBoundingBox().min.y - 0.1f;
    }

    // Follows joined outwards from start, which is itself part of the result. Only newly inserted
    // indices are queued, so rings of bricks end the walk too.
    std::set<u32> PieceOf(u32 start) const
    {
        std::set<u32> piece{start};
        std::vector<u32> pending{start};
        while (!pending.empty())
        {
            const u32 current = pending.back();
            pending.pop_back();
            for (u32 next : joined[current])
                if (piece.insert(next).second)
                    pending.push_back(next);
        }
        return piece;
    }

    std::vector<BIBrick*> bricks;
    // Runs parallel to bricks: entry i holds the indices of the other bricks joined to bricks[i],
    // and is empty for a brick joined to none.
    std::vector<std::set<u32>> joined;
};

::testing::AssertionResult HasNoFloatingBrickInScene(const BIEvent::EventList& order)
{
    const SceneJoints joints(order);
    std::set<u32> placed;
    for (u32 i = 0; i < joints.bricks.size(); ++i)
    {
        bool touches = false;
        for (u32 other : joints.joined[i])
            touches = touches || placed.count(other) > 0;
        bool started = false;
        for (u32 member : joints.PieceOf(i))
            started = started || placed.count(member) > 0;
        // With joints 0-2 and 1-2, brick 0 may start the piece, but brick 1 fails: it touches only
        // 2, which is still to come, while 0 is already placed.
        if (!touches && started)
            return ::testing::AssertionFailure()
                   << "brick " << i << " (of " << joints.bricks.size() << ") is joined to nothing placed before it";
        // Added only after the test, since PieceOf(i) contains i and would otherwise make every
        // piece look started.
        placed.insert(i);
    }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult HasNoFloatingBrickInScene(const BISubstepEventMap& lists)
{
    for (const auto& [substep, order] : lists)
    {
        ::testing::AssertionResult result = HasNoFloatingBrickInScene(order);
        if (!result)
            return result << (substep ? " in a substep's list" : " in the model's list");
    }
    return ::testing::AssertionSuccess();
}

u32 CountPlacedBeforeTheirSupport(const BIEvent::EventList& order)
{
    const SceneJoints joints(order);
    u32 count = 0;
    for (u32 i = 0; i < joints.bricks.size(); ++i)
    {
        for (u32 support : joints.joined[i])
        {
            if (support < i || !joints.IsBelow(support, i))
                continue;
            // With i = 2 and a support 3 joined to 0 and 2, the joint to 0 lets 3 come first. A
            // support joined to nothing before i would have floated itself, so it is not counted.
            bool couldComeFirst = false;
            for (u32 other : joints.joined[support])
                couldComeFirst = couldComeFirst || other < i;
            if (couldComeFirst)
            {
                ++count;
                // A brick over several late supports counts once.
                break;
            }
        }
    }
    return count;
}

u32 CountPlacedBeforeTheirSupport(const BISubstepEventMap& lists)
{
    u32 count = 0;
    for (const auto& entry : lists)
        count += CountPlacedBeforeTheirSupport(entry.second);
    return count;
}

::testing::AssertionResult HasNoFloatingBrick(const BIEvent::EventList& order)
{
    // The whole order is gathered beforehand, because a brick's piece can hang together through
    // bricks that are placed later.
    BIBrick::PrimitiveSet all;
    BIEvent::ApplyToBricks(order, all);
    BIBrick::PrimitiveSet placed;
    u32 position = 0;
    for (const RefPointer<BIEvent>& event : order)
    {
        const BIBrick* brick = event->GetBrick();
        if (brick && !brick->GetPrimitives().IsEmpty())
        {
            if (!ConnectsTo(brick, placed) && PieceStarted(brick, all, placed))
            {
                std::ostringstream text;
                text << "the brick of event " << position << " (of " << order.GetSize()
                     << ") touches nothing placed before it";
                return ::testing::AssertionFailure() << text.str();
            }
            brick->CollectPrimitives(placed);
        }
        // Counts events without a brick too, so the number in the message is the place in the
        // list, unlike the brick index of the scene check.
        ++position;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasNoFloatingBrick(const BISubstepEventMap& lists)
{
    for (const auto& [substep, order] : lists)
    {
        ::testing::AssertionResult result = HasNoFloatingBrick(order);
        if (!result)
            return result << (substep ? " in a substep's list" : " in the model's list");
    }
    return ::testing::AssertionSuccess();
}

} // namespace VARO::Testing
