#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

// A run of events that belong to one step, with the data of the step boundary met last
// before it (null before the first).
struct BIEventGroup
{
    BIEvent::EventList events;
    RefPointer<Object> step;
};

} // namespace VARO
