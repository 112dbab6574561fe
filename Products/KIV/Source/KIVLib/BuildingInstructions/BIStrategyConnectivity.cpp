/*
 * Asks the scene for a direction in which a brick can move and turns the answer into the pass or
 * fail value. Scoring also changes the brick: the old insertion offset is cleared, and a found
 * direction is stored as the new one.
 */
#include "KIVLib/BuildingInstructions/BIStrategyConnectivity.h"

#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

namespace VARO {

namespace {

constexpr float InsertionOffsetLength = 10.0f;

float KeepFoundDirection(BIBrick* brick, bool found, const Vector3& direction, float pass, float fail)
{
    if (!found)
        return fail;
    Vector3 offset = direction;
    const float length = offset.GetLength();
    // Only the heading counts, so (0, 2, 0) becomes (0, 10, 0). A zero direction stays as it is,
    // since scaling it would divide by zero.
    if (length > 0.0f)
        offset *= InsertionOffsetLength / length;
    brick->SetInsertionOffset(offset);
    return pass;
}

} // namespace

float BIStrategyConnectivity::ScoreRemoval(BIBrick* brick, const EventList&, BIPlacementScene* scene)
{
    // Cleared before the search, so a brick that fails keeps no offset from an earlier rating.
    brick->ClearInsertionOffset();
    Vector3 direction;
    const bool found = scene && scene->FindInsertDirection(brick, direction, strict, BIBrick::PrimitiveSet());
    return KeepFoundDirection(brick, found, direction, passValue, failValue);
}

float BIStrategyConnectivity::ScoreInsertion(BIBrick* brick, const EventList&, BIPlacementScene* scene)
{
    brick->ClearInsertionOffset();
    Vector3 direction;
    const bool found = scene && scene->FindInsertDirectionWithNeighbours(brick, direction, 1, strict,
                                                                         BIBrick::PrimitiveSet());
    return KeepFoundDirection(brick, found, direction, passValue, failValue);
}

} // namespace VARO
