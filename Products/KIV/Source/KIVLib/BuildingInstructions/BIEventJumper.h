#pragma once

#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

// A marker the generation host inserts, carrying a number.
class BIEventJumper : public BIEvent
{
public:
    explicit BIEventJumper(s32 jumperValue) : BIEvent(JumperKind), value(jumperValue) {}

    s32 GetValue() const { return value; }

private:
    s32 value;
};

} // namespace VARO
