#pragma once

#include "Base/DelayedCommand.h"
#include "Base/RefPointer.h"

namespace VARO {

class Mode;

// Finishes the start-up on the first tick of the main run loop: takes the start screen
// down, enters the edit mode, starts an empty model and then opens the file the desktop
// asked for, or the most recent model, or shows the start help.
class StartupDelayedCommand : public DelayedCommand
{
public:
    // startMode is the start screen still shown, or null; startHelp may be null (no help to
    // show).
    StartupDelayedCommand(bool enabled, Mode* editMode, Mode* startMode, Command* startHelp);
    ~StartupDelayedCommand() override;

    void Do() override;
    // The start-up opens the model named on the command line itself: no new model, and
    // nothing else to open or show.
    void SetModelOpenedByStartUp() { modelOpenedByStartUp = true; }

private:
    void LeaveStartScreen();
    static void EndMainWindowModality();
    void OpenFirstModel();
    static bool OpenPendingFile();
    static void OpenMostRecentModel();

    // Lives as long as the program.
    Mode* editMode;
    RefPointer<Mode> startMode;
    RefPointer<Command> startHelp;
    bool modelOpenedByStartUp = false;
};

} // namespace VARO
