#pragma once

#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

// Places one brick; the brick belongs to its repository.
class BIEventBrick : public BIEvent
{
public:
    explicit BIEventBrick(BIBrick* placed) : BIEvent(BrickKind), brick(placed) {}

    BIBrick* GetBrick() const override { return brick; }

private:
    BIBrick* brick;
};

} // namespace VARO
