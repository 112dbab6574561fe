#pragma once

#include "Base/Command.h"
#include "Base/UpdateObserver.h"

namespace VARO {

// A command that runs its Do by itself once, on the first main-updater tick
// that begins after it was made, whatever its enabled flag says. Released
// before that tick, it never runs. The updater holds no reference: the
// creator keeps the command alive until it has run. Main thread only.
class DelayedCommand : public Command, public UpdateObserver
{
public:
    explicit DelayedCommand(bool enabled);

    void FinalRelease() override;
    // The main updater's call.
    void Update() override;

    // Whether the delayed run is still to come.
    bool IsPending() const { return GetSubject() != nullptr; }
};

} // namespace VARO
