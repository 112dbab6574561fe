#include "Base/Trigger.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"

namespace VARO {

void Trigger::Start(u32 milliseconds)
{
    deadline = Clock::NowMilliseconds() + milliseconds;
    Connect(MainUpdater::Get().Get());
}

void Trigger::Update()
{
    // Equal is not yet late: a 0 ms trigger waits for the clock to move.
    if (deadline >= Clock::NowMilliseconds())
        return;
    Disconnect();
    OnTriggered();
}

} // namespace VARO
