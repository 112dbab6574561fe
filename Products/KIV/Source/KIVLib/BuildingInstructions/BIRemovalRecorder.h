#pragma once

#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"

namespace VARO {

// Stands in for the camera-change finder when there is none: the removed bricks come back
// as a building order without camera changes.
class BIRemovalRecorder : public BICameraEventRecorder
{
public:
    void Initialize(const BIBrick::PrimitiveSet&) override { removed.Clear(); }
    bool RemoveBrick(BIBrick* brick) override
    {
        removed.Append(brick);
        return true;
    }
    void InsertCameraEvents(BIBrick::EventList& events) override;

private:
    BIBrick::BrickArray removed;
};

} // namespace VARO
