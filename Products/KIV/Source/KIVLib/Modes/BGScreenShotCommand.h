#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Commands/ScreenShotCommand.h"

namespace VARO {

class BGMode;
class Render;
class RenderQueue;

// Saves the building guide as it is shown at the moment, moving parts where they are.
class BGScreenShotCommand : public ScreenShotCommand
{
public:
    static constexpr u32 kQueueRoom = 2000;

    BGScreenShotCommand(BrickConnectSceneControl* view, BGMode* guideMode);
    ~BGScreenShotCommand() override;

    void Do() override;

private:
    RefPointer<RenderQueue> queue;
    BGMode* mode;
    Render* render;
};

} // namespace VARO
