#pragma once

#include "KIVLib/BuildingInstructions/BIFilter.h"

namespace VARO {

// The step program the instruction generators use: substeps first, then sweeping, compact
// groups, height, nearness and balance, vetoed by articulation and free directions.
class BIProgramGeneric : public BIFilter
{
public:
    BIProgramGeneric(bool vetoArticulation, bool strictConnectivity, float groundUpWeight, float nearbyWeight,
                     float balanceWeight);

    String GetName() const override { return "Generic"; }
};

} // namespace VARO
