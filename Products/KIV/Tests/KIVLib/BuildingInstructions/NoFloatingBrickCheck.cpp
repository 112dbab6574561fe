#include "NoFloatingBrickCheck.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

#include <sstream>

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

} // namespace

::testing::AssertionResult HasNoFloatingBrick(const BIEvent::EventList& order)
{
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
