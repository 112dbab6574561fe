#pragma once

#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

// A marker with no meaning of its own.
class BIEventUnknown : public BIEvent
{
public:
    BIEventUnknown() : BIEvent(UnknownKind) {}
};

} // namespace VARO
