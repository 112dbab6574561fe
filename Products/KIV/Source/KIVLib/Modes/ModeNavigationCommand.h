#pragma once

#include "Base/Command.h"
#include "KIVLib/Modes/ModeObserver.h"

namespace VARO {

// Switches the application to one mode. Enabled exactly while its target is not the
// current mode, so the way to the mode the user is already in is greyed out.
class ModeNavigationCommand : public Command, public ModeObserver
{
public:
    explicit ModeNavigationCommand(Mode* target);

    void FinalRelease() override;
    // Leaves the current mode and enters the target, unless either refuses. A target that
    // is already current is left and entered again.
    void Do() override;
    void UpdateCommandEnable() override;

    Mode* GetTargetMode() const { return ModeObserver::GetSubject(); }

    // ModeObserver.
    void OnConnect(Mode* mode) override;
    void OnModeEntered(Mode* mode) override;
    void OnModeExited(Mode* mode) override;

protected:
    // The navigation rule alone, for subclasses that narrow it.
    bool TargetIsReachable() const;
};

} // namespace VARO
