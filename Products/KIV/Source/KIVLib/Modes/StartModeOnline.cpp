/*
 * Carries the start through its online part: the initialise call, the check for a newer
 * application, the brick download and the palette download. A step hands its work to onlineSteps,
 * which reports back through the methods here, and the step ends by scheduling the next one,
 * asking the user, or running abortCommand. The web steps need onlineSteps; without it they fall
 * back to the offline path or to the same question as a failed download. GoOffline is the common
 * way to carry on after a failure, and DownloadPalettes later reads the online flag to choose its
 * branch.
 */
#include "KIVLib/Modes/StartMode.h"

#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "KIVLib/Modes/PaletteFolderReconciler.h"
#include "KIVLib/Modes/StartModeOnlineSteps.h"
#include "KIVLib/Modes/TerminateCommand.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/DesktopServices.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"

#include <algorithm>

namespace VARO {

namespace {

// Buttons are numbered in the order their captions are passed to Ask: in OnInitializeFailed 0 is
// OK, 1 is CANCEL and 2 is RETRY. Questions with two buttons pass null as the third caption.
enum Answer : int
{
    FirstButton = 0,
    SecondButton = 1,
    ThirdButton = 2,
};

RefPointer<Preferences> OnlinePreferences()
{
    return Preferences::Get();
}

// False when missing or unreadable.
bool ReadBoolPreference(const char* key)
{
    RefPointer<Preferences> preferences = OnlinePreferences();
    String text;
    bool value = false;
    if (!preferences || !preferences->GetPreference(String(key), text) || !FromString(value, text))
        return false;
    return value;
}

// Gives an empty text when there are no preferences; CallInitialize takes an empty address as a
// reason to go offline.
String ReadTextPreference(const char* key)
{
    RefPointer<Preferences> preferences = OnlinePreferences();
    String text;
    if (preferences)
        preferences->GetPreference(String(key), text);
    return text;
}

} // namespace

void StartMode::CallInitialize(bool retry)
{
    // No host is built in: an empty address means there is no service to ask.
    if (online && ReadTextPreference("initialiseFabrikorURL").IsEmpty())
    {
        Trace(String("No initialise address: the start goes on offline"));
        GoOffline();
    }
    // The empty-address case above reaches this branch through the online flag, so GoOffline has
    // to bear being called twice in a row.
    if (!online || !onlineSteps)
    {
        GoOffline();
        ScheduleBricksInstall();
        return;
    }
    // A retry is still inside the step begun by the first call, because only OnInitializeSucceeded
    // completes it.
    if (!retry)
        BeginStep(8);
    ShowStatus("STARTMODEINITIALIZATION");
    onlineSteps->CallInitialize(this);
}

void StartMode::OnInitializeProgress(u32 received, u32 total)
{
    SetUnits(received, total);
}

void StartMode::OnInitializeSucceeded(const Version& offered)
{
    CompleteStep();
    offeredVersion = offered;
    // With the build at zero, an offer that differs from the running program only in its build
    // never counts as newer in CheckForPatch.
    offeredVersion.build = 0;
    ScheduleCheckForPatch();
}

void StartMode::OnInitializeFailed()
{
    // OK goes on offline, CANCEL ends the start, and RETRY sends the call again without beginning
    // a new step.
    const int answer = Ask(1, LocalizedString::TextOf("INITIALIZEFABRIKORFAILED"), "INITIALIZEFABRIKORFAILEDTITLE",
                           "OK", "CANCEL", "RETRY");
    if (answer == FirstButton)
    {
        GoOffline();
        ScheduleBricksInstall();
    }
    else if (answer == SecondButton)
        abortCommand->Do();
    else if (answer == ThirdButton)
        CallInitialize(true);
}

// The tests run in order of precedence: a forced update beats IgnorePatching, and both are settled
// before any version is compared.
void StartMode::CheckForPatch()
{
    const bool force = ReadBoolPreference("ForcePatching");
    if (force)
    {
        // The flag is cleared before the page opens, so one request acts once; left set, it would
        // open the page again at each start.
        String no;
        ToString(false, no);
        if (RefPointer<Preferences> preferences = OnlinePreferences())
            preferences->SetPreference(String("ForcePatching"), no);
        OpenApplicationPage();
        return;
    }
    if (ReadBoolPreference("IgnorePatching"))
    {
        ScheduleBricksInstall();
        return;
    }
    Application* application = Application::Get();
    u32 parts[4] = {0, 0, 0, 0};
    // Without the running version there is nothing to compare the offer with, so the start is
    // aborted rather than continued.
    if (!application || !application->GetVersion(parts))
    {
        Alert(2, "SETUPERRORGENERIC", "INTERNALERRORTITLE");
        abortCommand->Do();
        return;
    }
    const Version running{parts[0], parts[1], parts[2], parts[3]};
    // Only a strictly newer offer leads to the question; an equal or older one goes straight on
    // and leaves the start online.
    if (!(offeredVersion > running))
    {
        ScheduleBricksInstall();
        return;
    }
    String versionText;
    ToString(offeredVersion, versionText);
    String question = LocalizedString::TextOf("DOPATCH");
    question.ReplaceAll(String("%s"), versionText);
    if (Ask(0, question, "DOPATCHTITLE", "YES", "NO", nullptr) == FirstButton)
    {
        OpenApplicationPage();
        return;
    }
    // Declining a newer version also takes the start offline, unlike the case where no newer
    // version is offered.
    GoOffline();
    ScheduleBricksInstall();
}

namespace {

// Only a page over https goes to the browser: a plain address could be changed on its way.
bool IsSecureApplicationPage(const String& url)
{
    const String scheme("https://");
    return url.GetLength() > scheme.GetLength() && url.EqualsNoCase(0, scheme.GetLength(), scheme);
}

} // namespace

// The update is never downloaded or run here: its page opens, and the start goes on as without it.
void StartMode::OpenApplicationPage()
{
    const String url = onlineSteps ? onlineSteps->GetApplicationPageURL() : String();
    if (!url.IsEmpty() && !IsSecureApplicationPage(url))
    {
        String line("Application update: refused the page \"");
        line += url;
        line += "\": only https pages are opened";
        Trace(line);
    }
    // An empty address, a refused one and a browser that does not open all end in the same
    // question; only the refused one is traced above.
    if (!IsSecureApplicationPage(url) || !DesktopServices::OpenURL(url))
    {
        OnPatchFailed();
        return;
    }
    GoOffline();
    ScheduleBricksInstall();
}

void StartMode::OnPatchFailed()
{
    if (Ask(0, LocalizedString::TextOf("PATCHFAILED"), "PATCHFAILEDTITLE", "YES", "NO", nullptr) == FirstButton)
    {
        GoOffline();
        ScheduleBricksInstall();
        return;
    }
    abortCommand->Do();
}

void StartMode::DownloadBrickVersion()
{
    // A missing web layer counts as a failed download, so the user still gets to choose between
    // going on and ending.
    if (!onlineSteps)
    {
        OnBricksDownloadFailed();
        return;
    }
    onlineSteps->DownloadBrickVersion(this);
}

void StartMode::DownloadBricks()
{
    Application* application = Application::Get();
    // The user data folder is where the brick database is updated; without an application or a
    // folder the step fails before any transfer starts.
    RefPointer<Directory> userData = application ? application->GetUserDataDirectory() : RefPointer<Directory>();
    if (!onlineSteps || !userData)
    {
        OnBricksDownloadFailed();
        return;
    }
    onlineSteps->DownloadBricks(this, userData.Get());
}

void StartMode::OnBricksProgress(u64 received, u64 total)
{
    ShowBytesReceived(received, total, String());
    // The units are 32 bits wide, so larger counts are held at the maximum: 5,000,000,000 bytes
    // become 4,294,967,295 instead of wrapping to 705,032,704. The byte display above gets the
    // full values.
    SetUnits(static_cast<u32>(std::min<u64>(received, 0xFFFFFFFFu)), static_cast<u32>(std::min<u64>(total, 0xFFFFFFFFu)));
}

void StartMode::OnBricksDownloadFailed()
{
    // YES skips the rest of the brick step and goes on offline with the palettes; NO ends the
    // start.
    if (Ask(0, LocalizedString::TextOf("BRICKSDOWNLOADFAILED"), "BRICKSDOWNLOADFAILEDTITLE", "YES", "NO", nullptr) ==
        FirstButton)
    {
        GoOffline();
        SchedulePalettesDownload();
        return;
    }
    abortCommand->Do();
}

void StartMode::OnPalettesDownloadFailed()
{
    if (Ask(0, LocalizedString::TextOf("PALETTEDOWNLOADFAILED"), "PALETTEDOWNLOADFAILEDTITLE", "YES", "NO",
            nullptr) == FirstButton)
    {
        GoOffline();
        SchedulePalettesRestore();
        return;
    }
    abortCommand->Do();
}

void StartMode::DownloadPalettes()
{
    // Runs before the branch, so the library groups are installed offline as well as online.
    InstallLibraryGroups();
    if (!online || !onlineSteps)
    {
        // Offline: the shipped palettes come back only into an empty folder.
        if (userPalettesDirectory && userPalettesDirectory->IsEmpty())
            SchedulePalettesRestore();
        else
            ScheduleLaunch();
        return;
    }
    const PaletteNames toFetch = PaletteFolderReconciler::Reconcile(
        userPalettesDirectory.Get(), onlineSteps->GetOfferedCollections(), ReadTextPreference("PaletteNames"));
    // With nothing to fetch no download will report back, so the step has to be completed and the
    // launch scheduled here.
    if (toFetch.IsEmpty())
    {
        CompleteStep();
        ScheduleLaunch();
        return;
    }
    onlineSteps->DownloadPalettes(this, userPalettesDirectory.Get(), toFetch);
}

} // namespace VARO
