#pragma once

#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"

namespace VARO {

// A one-shot deadline, checked on every tick of the main updater. It fires
// once per Start, on the first tick strictly after the deadline.
class Trigger : public UpdateObserver
{
public:
    // Restarts a running trigger.
    void Start(u32 milliseconds);
    void Stop() { Disconnect(); }
    bool IsRunning() const { return GetSubject() != nullptr; }
    u64 GetDeadline() const { return deadline; }

    void Update() override;

protected:
    virtual void OnTriggered() {}

private:
    u64 deadline = 0;
};

} // namespace VARO
