#pragma once

#include "Base/DelayedCommand.h"
#include "Base/RefPointer.h"
#include "Storage/Path.h"

namespace VARO {

class Mode;

// Finishes the start-up on the first tick of the main run loop: takes the start screen
// down, enters the edit mode, starts an empty model and then opens the file named on the
// command line or the one the desktop asked for, or the most recent model, or shows the start
// help.
class StartupDelayedCommand : public DelayedCommand
{
public:
    // startMode is the start screen still shown, or null; startHelp may be null (no help to
    // show).
    StartupDelayedCommand(bool enabled, Mode* editMode, Mode* startMode, Command* startHelp);
    ~StartupDelayedCommand() override;

    void Do() override;
    // The file named on the command line: opened as the file the desktop asked for is, in
    // its place.
    void SetFileToOpen(const Path& path)
    {
        fileToOpen = path;
        hasFileToOpen = true;
    }

private:
    void LeaveStartScreen();
    static void EndMainWindowModality();
    void OpenFirstModel();
    bool OpenGivenFile() const;
    static bool OpenPendingFile();
    static void OpenMostRecentModel();

    // Lives as long as the program.
    Mode* editMode;
    RefPointer<Mode> startMode;
    RefPointer<Command> startHelp;
    Path fileToOpen;
    bool hasFileToOpen = false;
};

} // namespace VARO
