/*
 * Assembles the program's strategies in its constructor, each with its weight and a ConditionTrue.
 * Ground-up, nearby and balance join only when their weight reaches the limit below. The two flags
 * alter the articulation and connectivity strategies, which are added in either case.
 */
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"

#include "KIVLib/BuildingInstructions/BIStrategyArticulation.h"
#include "KIVLib/BuildingInstructions/BIStrategyBalance.h"
#include "KIVLib/BuildingInstructions/BIStrategyConnectivity.h"
#include "KIVLib/BuildingInstructions/BIStrategyGroundUp.h"
#include "KIVLib/BuildingInstructions/BIStrategyIntegration.h"
#include "KIVLib/BuildingInstructions/BIStrategyNearby.h"
#include "KIVLib/BuildingInstructions/BIStrategySubsteps.h"
#include "KIVLib/BuildingInstructions/BIStrategySweeping.h"

namespace VARO {

namespace {

// Just below zero, so that a weight of 0, or one rounded slightly under it, still adds its
// strategy: 0 and -0.000001 pass, while -1 leaves the strategy out.
constexpr float SkippedWeight = -0.00001f;

} // namespace

BIProgramGeneric::BIProgramGeneric(bool vetoArticulation, bool strictConnectivity, float groundUpWeight,
                                   float nearbyWeight, float balanceWeight)
{
    AddStrategy(Make<BIStrategySubsteps>(), 1.0f, Make<ConditionTrue>());
    AddStrategy(Make<BIStrategySweeping>(), 0.1f, Make<ConditionTrue>());
    AddStrategy(Make<BIStrategyIntegration>(), 1.0f, Make<ConditionTrue>());
    if (groundUpWeight >= SkippedWeight)
    {
        RefPointer<BIStrategyGroundUp> groundUp = Make<BIStrategyGroundUp>();
        groundUp->SetReferenceMode(0);
        AddStrategy(groundUp, groundUpWeight, Make<ConditionTrue>());
    }
    if (nearbyWeight >= SkippedWeight)
    {
        RefPointer<BIStrategyNearby> nearby = Make<BIStrategyNearby>();
        nearby->SetDepth(2);
        AddStrategy(nearby, nearbyWeight, Make<ConditionTrue>());
    }
    if (balanceWeight >= SkippedWeight)
        AddStrategy(Make<BIStrategyBalance>(), balanceWeight, Make<ConditionTrue>());
    // The flag does not decide whether the strategy is there, only whether its third argument is
    // -1 or 1.
    AddStrategy(Make<BIStrategyArticulation>(), 0.0f, vetoArticulation ? -1.0f : 1.0f, 1.0f,
                Make<ConditionTrue>());
    RefPointer<BIStrategyConnectivity> connectivity = Make<BIStrategyConnectivity>();
    connectivity->SetStrict(strictConnectivity);
    AddStrategy(connectivity, 0.0f, -1.0f, 1.0f, Make<ConditionTrue>());
}

} // namespace VARO
