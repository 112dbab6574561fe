/*
 * Takes the program from the start screen to its first model in a single Do. The start mode is
 * left and the main window's modality lifted before the edit mode is entered, and an empty
 * document is made before any file is opened over it. The sources for the first model are then
 * tried in a fixed order, and the first that applies ends the search.
 */
#include "KIVLib/Modes/StartupDelayedCommand.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Modes/Mode.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/Window.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// A missing or unreadable value gives the default.
bool ReadBoolPreferenceStartupDelayedCommand(const char* key, bool defaultValue)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    bool value = false;
    if (!preferences || !preferences->GetPreference(String(key), text) || !FromString(value, text))
        return defaultValue;
    return value;
}

// True means only that the text made a path and was handed to the application, not that the file
// opened.
bool OpenPathText(const String& text)
{
    Application* application = Application::Get();
    Path path;
    if (!application || !path.Append(text))
        return false;
    application->OpenFile(path);
    return true;
}

} // namespace

StartupDelayedCommand::StartupDelayedCommand(bool enabled, Mode* mode, Mode* start, Command* startHelpCommand)
    : DelayedCommand(enabled), editMode(mode), startMode(start), startHelp(startHelpCommand)
{
}

StartupDelayedCommand::~StartupDelayedCommand() = default;

void StartupDelayedCommand::Do()
{
    LeaveStartScreen();
    EndMainWindowModality();
    if (editMode)
        editMode->Enter();
    // Comes before OpenFirstModel, so there is a document to work in even when no file is opened.
    if (Application* application = Application::Get())
        application->NewDocument();
    OpenFirstModel();
}

void StartupDelayedCommand::LeaveStartScreen()
{
    if (!startMode)
        return;
    startMode->Exit();
    // Dropping the reference keeps a second Do from leaving the same mode twice.
    startMode = nullptr;
}

// The start-up made the main window modal when it created it, so that no menu or key
// acts before the program is ready.
void StartupDelayedCommand::EndMainWindowModality()
{
    ApplicationServices* application = ApplicationServices::Get();
    Window* window = application ? application->GetMainWindow() : nullptr;
    if (window && window->GetModalDepth() > 0)
        window->SetModal(false);
}

void StartupDelayedCommand::OpenFirstModel()
{
    if (OpenGivenFile() || OpenPendingFile())
        return;
    // Choosing the most recent model rules out the start help, even when the list of recent models
    // turns out to be empty.
    if (ReadBoolPreferenceStartupDelayedCommand("LoadMostRecentModel", false))
    {
        OpenMostRecentModel();
        return;
    }
    if (ReadBoolPreferenceStartupDelayedCommand("ShowStartHelp", true) && startHelp)
        startHelp->Do();
}

// The result says that a file was named, not that it opened, so a named file always keeps the
// later choices from being tried.
bool StartupDelayedCommand::OpenGivenFile() const
{
    if (!hasFileToOpen)
        return false;
    if (Application* application = Application::Get())
        application->OpenFile(fileToOpen);
    return true;
}

bool StartupDelayedCommand::OpenPendingFile()
{
    Application* application = Application::Get();
    if (!application || application->GetPendingOpenFile().IsEmpty())
        return false;
    // The result is ignored on purpose of the return value below: a pending request counts as
    // handled even if its text makes no path.
    OpenPathText(application->GetPendingOpenFile());
    return true;
}

void StartupDelayedCommand::OpenMostRecentModel()
{
    ApplicationServices* application = ApplicationServices::Get();
    if (application && !application->GetRecentModels().IsEmpty())
        OpenPathText(application->GetRecentModels()[0]);
}

} // namespace VARO
