/*
 * Turns the recorded removals into brick events, last removed first, which gives a building order.
 */
#include "KIVLib/BuildingInstructions/BIRemovalRecorder.h"

#include "KIVLib/BuildingInstructions/BIEventBrick.h"

namespace VARO {

void BIRemovalRecorder::InsertCameraEvents(BIBrick::EventList& events)
{
    for (u32 i = removed.GetSize(); i > 0; --i)
        events.Append(Make<BIEventBrick>(removed[i - 1]));
}

} // namespace VARO
