/*
 * Rates removal candidates by their squared distance from the weighted centre of the primitives
 * present. The centre is summed first, from the scene's kept list or one built on the spot; then
 * one pass over the rows finds the distances and their extremes, and a second turns them into
 * scores from 0 to 1.
 */
#include "KIVLib/BuildingInstructions/BIStrategyBalance.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VARO {

namespace {

// The scene's own list when it keeps one; a centre weighed by one is the brick's own sum,
// which divided by a total is what the brick weighs with that total.
const BIPlacementScene::PresentArray& ListPresentPrimitives(BIPlacementScene& scene,
                                                            BIPlacementScene::PresentArray& listed)
{
    if (const BIPlacementScene::PresentArray* kept = scene.GetPresentPrimitives())
        return *kept;
    for (BIBrickPrimitive* primitive : scene.GetPrimitives())
    {
        BIPlacementScene::PresentPrimitive entry;
        entry.primitive = primitive;
        entry.serial = primitive->GetSerial();
        entry.magnitude = primitive->GetMagnitude();
        entry.centreSum = primitive->GetWeightedCentre(1.0f);
        listed.Append(entry);
    }
    return listed;
}

} // namespace

Vector3 BIStrategyBalance::WeighPresent(BIPlacementScene& scene)
{
    // Has to outlive the reference below, which points to it when the scene keeps no list.
    BIPlacementScene::PresentArray listed;
    const BIPlacementScene::PresentArray& present = ListPresentPrimitives(scene, listed);
    float total = 0.0f;
    for (const BIPlacementScene::PresentPrimitive& entry : present)
        total += entry.magnitude;
    Vector3 centre;
    // The division needs a total above zero; otherwise the centre stays as constructed.
    if (total > 0.0f)
    {
        // With magnitudes 1 and 3 and centre sums of 0 and 12 along x, the total is 4 and the
        // centre lies at x = 3.
        for (const BIPlacementScene::PresentPrimitive& entry : present)
            centre += entry.centreSum / total;
    }
    return centre;
}

void BIStrategyBalance::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                    BIPlacementScene* scene, BIScoreTable& table)
{
    // A single candidate has no rival to be ranked against, so the table is left untouched.
    if (events.IsEmpty() || candidates.GetSize() == 1 || candidates.IsEmpty() || !scene)
        return;
    const Vector3 centre = WeighPresent(*scene);
    const u32 count = table.Take(candidates);
    std::vector<float> distances(count);
    float nearest = std::numeric_limits<float>::max();
    float farthest = std::numeric_limits<float>::lowest();
    for (u32 row = 0; row < count; ++row)
    {
        const float distance = DistanceSquared(centre, table.GetCentre(row));
        distances[row] = distance;
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
    const float range = farthest - nearest;
    if (std::fabs(range) < 1e-5f)
    {
        for (u32 row = 0; row < count; ++row)
            table.At(row) = 1.0f;
        return;
    }
    // Squared distances of 4, 9 and 24 give 0, 0.25 and 1 before weighting.
    for (u32 row = 0; row < count; ++row)
        AddScoreAt(table, row, (distances[row] - nearest) / range);
}

} // namespace VARO
