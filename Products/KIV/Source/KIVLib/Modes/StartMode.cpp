/*
 * Runs the start screen as a state machine driven by the control manager's ticks. Enter reads the
 * preferences, arms the first step and connects to the updater. Each later step is set up by
 * Schedule, which moves the bar, shows the status and stores the step's number; Update then
 * disconnects, clears that number and hands it to RunStep. The chain goes on only when something
 * schedules another step, and it ends in the launch or abort command. The progress methods share
 * the step, sub-step and unit counters, from which they work out the bar's maximum and value.
 */
#include "KIVLib/Modes/StartMode.h"

#include "Base/Preferences.h"
#include "Base/Updater.h"
#include "Base/ValueText.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Modes/PGThreadUpdateObserver.h"
#include "KIVLib/Modes/StartModeOnlineSteps.h"
#include "KIVLib/Modes/TerminateCommand.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/DesktopServices.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "UI/ProgressBarControl.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <string>
#include <utility>

namespace VARO {

namespace {

// Alignment codes of Control::SetAnchor.
constexpr int AlignNear = 1;
constexpr int AlignCentre = 2;
constexpr u32 kStatusFont = 11;
constexpr u32 kStartModeStyleVisibleEnabledActive = 7;
// The start picture's part that the screen shows.
const Rect kStartPicture(0, 0, 648, 488);

bool ReadPreferenceStartMode(const char* key, String& value)
{
    RefPointer<Preferences> preferences = Preferences::Get();
    return preferences && preferences->GetPreference(String(key), value);
}

// A missing preference and text that does not parse both give 0, so callers cannot tell them from
// a stored 0.
u32 ReadUnsignedPreference(const char* key)
{
    String text;
    u32 value = 0;
    if (!ReadPreferenceStartMode(key, text) || !FromString(value, text))
        return 0;
    return value;
}

// A byte count as megabytes with two decimals, rounded down.
String DecimalStartMode(u32 value)
{
    String text;
    ToString(value, text);
    return text;
}

// The second decimal keeps its leading zero because both digits are written separately. For
// 1100000 bytes, whole is 1 and the scaled value is 104, which leaves 4 hundredths and gives
// "1.04".
String Megabytes(u64 bytes)
{
    const u64 whole = bytes >> 20;
    const u64 hundredths = ((bytes * 100) >> 20) % 100;
    const std::string text = std::to_string(whole) + "." + static_cast<char>('0' + hundredths / 10) +
                             static_cast<char>('0' + hundredths % 10);
    return String(text.c_str());
}

Font* StatusFont()
{
    ApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetFont(kStatusFont) : nullptr;
}

} // namespace

StartMode::StartMode(ControlManager* controlManager, Window* owner)
    : Mode(controlManager, owner), bytesReceivedFormat(LocalizedString::TextOf("BYTESRECEIVED")),
      updatedFilesFormat(LocalizedString::TextOf("UPDATEDFILES")),
      launchCommand(new TerminateCommand(this, false)), abortCommand(new TerminateCommand(this, true))
{
}

StartMode::~StartMode() = default;

bool StartMode::Initialize(Control* parentControl, Control* after)
{
    if (!Mode::Initialize(parentControl, after))
        return false;
    SetBlendColor(Color(0.7f, 0.7f, 0.7f, 1.0f));
    if (ReadUnsignedPreference("CompatibilityModeLevel") != 0 && !BuildCompatibilityBackground())
        return false;
    if (!BuildStartImage())
        return false;
    // The text lines and the progress bar are created as children of the start image, so it must
    // be built before them.
    const float width = startImage->GetSize().x;
    statusText = MakeTextLine(Rect(Vector2(0, 100), width, 20));
    bytesText = MakeTextLine(Rect(Vector2(450, 190), 200, 40));
    filesText = MakeTextLine(Rect(Vector2(450, 220), 200, 40));
    if (!statusText || !bytesText || !filesText)
        return false;
    progressBar = Make<ProgressBarControl>(GetManager());
    if (!progressBar->Create(startImage.Get(), nullptr))
        return false;
    progressBar->SetAnchor(0, AlignCentre, AlignCentre, 0, nullptr);
    progressBar->SetAnchor(1, AlignNear, AlignNear, -380, nullptr);
    return true;
}

// Loading needs the manager's renderer, so a manager of another type gives null, and the build
// method that asked for the picture then returns false.
RefPointer<Texture> StartMode::LoadScreenTexture(const char* path) const
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    if (!renderManager)
        return nullptr;
    return KIVControlMaking::LoadTexture(String(path), renderManager->GetRender());
}

bool StartMode::BuildCompatibilityBackground()
{
    RefPointer<Texture> tile = LoadScreenTexture("Graphics/StartScreen/SafeTile.png");
    if (!tile)
        return false;
    compatibilityBackground = Make<RenderControl>(GetManager());
    compatibilityBackground->Create(this, nullptr, kStartModeStyleVisibleEnabledActive, Rect(), 0, true);
    compatibilityBackground->SetMarginAnchors(0, 0, 0, 0, nullptr);
    compatibilityBackground->SetImage(tile.Get(), nullptr);
    compatibilityBackground->SetTransparent(true);
    return true;
}

bool StartMode::BuildStartImage()
{
    RefPointer<Texture> picture = LoadScreenTexture("Graphics/StartScreen/start-screen.png");
    if (!picture)
        return false;
    startImage = Make<RenderControl>(GetManager());
    if (!startImage->OnCreate())
        return false;
    startImage->Create(this, nullptr, kStartModeStyleVisibleEnabledActive, Rect(), 0, true);
    startImage->SetImage(picture.Get(), &kStartPicture);
    startImage->SetAnchor(0, AlignCentre, AlignCentre, 0, nullptr);
    startImage->SetAnchor(1, AlignCentre, AlignCentre, 0, nullptr);
    ownedControls.Append(RefPointer<Control>(startImage.Get()));
    return true;
}

RefPointer<RenderControl> StartMode::MakeTextLine(const Rect& rectangle)
{
    RefPointer<RenderControl> line = Make<RenderControl>(GetManager());
    if (!line->OnCreate())
        return nullptr;
    line->Create(startImage.Get(), nullptr, kStartModeStyleVisibleEnabledActive, rectangle, 0, true);
    line->SetTransparent(true);
    line->SetHorizontalAlignment(2);
    line->SetVerticalAlignment(0);
    if (Font* font = StatusFont())
        line->SetFont(font);
    return line;
}

void StartMode::Enter()
{
    Mode::Enter();
    // Nothing is sent to the web service unless the user opted in.
    String serverCall;
    online = false;
    // A value that does not parse counts as no opt-in, just like a missing preference.
    if (ReadPreferenceStartMode("DoServerCall", serverCall) && !FromString(online, serverCall))
        online = false;
    if (ApplicationServices* application = ApplicationServices::Get())
        application->SetOnline(online);
    OpenUserPalettesDirectory();
    showCompatibilityWarning = ReadUnsignedPreference("CompatibilityModeLevel") != 0;
    ShowStatus("STARTMODEINITIALIZATION");
    step = 0;
    stepCount = 1;
    subStep = 0;
    subStepCount = 1;
    units = 0;
    unitsTotal = 1;
    ShowBar(1, 0);
    // The first step is armed directly instead of through Schedule, so step stays 0 and skipTick
    // is not set.
    state = StepInitialize;
    ListenForTick();
}

// Leaves the directory null without an application, a user data folder or a name. RunFirstStep
// reports that and aborts, since Enter itself has no way to fail.
void StartMode::OpenUserPalettesDirectory()
{
    userPalettesDirectory = nullptr;
    String name("Palettes");
    ReadPreferenceStartMode("userPalettesDirName", name);
    Application* application = Application::Get();
    RefPointer<Directory> userData =
        application ? application->GetUserDataDirectory() : RefPointer<Directory>();
    if (userData && !name.IsEmpty())
        userPalettesDirectory = userData->OpenDirectory(name, true);
}

void StartMode::Update()
{
    // Uses up the first tick after Schedule while staying connected, so the step's work starts on
    // the second one, after the new status text has been set.
    if (skipTick)
    {
        skipTick = false;
        return;
    }
    // A step can end the mode or drop references to it, so this one keeps the object alive until
    // RunStep has returned.
    const RefPointer<StartMode> keepAlive(this);
    // Disconnecting and clearing the state must come before RunStep. A step may schedule its
    // successor, which sets the state and connects again, and cleaning up afterwards would cancel
    // it.
    UpdateObserver::Disconnect();
    const u32 pending = state;
    state = StepNone;
    RunStep(pending);
}

void StartMode::RunStep(u32 pending)
{
    switch (pending)
    {
    case StepInitialize:
        RunFirstStep();
        break;
    case StepCheckForPatch:
        CheckForPatch();
        break;
    case StepInstallBricks:
        InstallBricks();
        break;
    case StepBrickVersionDownload:
        DownloadBrickVersion();
        break;
    case StepBricksDownload:
        DownloadBricks();
        break;
    case StepPalettesDownload:
        DownloadPalettes();
        break;
    case StepRestorePalettes:
        RestorePalettes();
        break;
    case StepLaunch:
        launchCommand->Do();
        break;
    // A tick without a pending step lands here as well, because StepNone has no case of its own.
    default:
        abortCommand->Do();
        break;
    }
}

void StartMode::RunFirstStep()
{
    if (showCompatibilityWarning)
        Alert(0, "InSafeModeText", "InSafeModeTitle");
    if (!userPalettesDirectory)
    {
        Alert(2, "SETUPERRORGENERIC", "INTERNALERRORTITLE");
        abortCommand->Do();
        return;
    }
    CallInitialize(false);
}

void StartMode::SetOnlineSteps(RefPointer<StartModeOnlineSteps> steps)
{
    onlineSteps = std::move(steps);
}

void StartMode::GoOffline()
{
    online = false;
    if (ApplicationServices* application = ApplicationServices::Get())
        application->SetOnline(false);
}

void StartMode::FinalRelease()
{
    if (IsCurrent())
        Exit();
    // Stops the ticks before the step objects are dropped, so that no step starts during the
    // release.
    UpdateObserver::Disconnect();
    ReleaseResources();
    onlineSteps = nullptr;
    Mode::FinalRelease();
}

void StartMode::ReleaseResources()
{
    copyObserver = nullptr;
    // Abandons the online steps but keeps the reference; FinalRelease clears it after this call.
    if (onlineSteps)
        onlineSteps->Abandon();
}

// Here remaining counts this step together with those expected after it. The step does not run in
// this call; Update picks it up from state.
void StartMode::Schedule(u32 remaining, const char* statusKey, u32 next)
{
    BeginStep(remaining);
    ShowStatus(statusKey);
    state = next;
    skipTick = true;
    ListenForTick();
}

// Without a manager nothing connects, so the pending step gets no ticks.
void StartMode::ListenForTick()
{
    if (Updater* updater = GetManager())
        UpdateObserver::Connect(updater);
}

// The counts passed to Schedule fall from 7 here to 1 at launch. A route that leaves steps out
// passes a lower count, and BeginStep shortens the total to match: going from the bricks install
// as step 1 of 6 straight to the palettes, with 3 remaining, makes that step 2 of 4.
void StartMode::ScheduleCheckForPatch()
{
    Schedule(7, "STARTMODECHECKFORPATCH", StepCheckForPatch);
}

void StartMode::ScheduleBricksInstall()
{
    Schedule(6, "STARTMODEBRICKSINSTALL", StepInstallBricks);
}

void StartMode::ScheduleBrickVersionDownload()
{
    Schedule(5, "STARTMODEBRICKSINSTALL", StepBrickVersionDownload);
}

void StartMode::ScheduleBricksDownload()
{
    Schedule(4, "STARTMODEBRICKSINSTALL", StepBricksDownload);
}

void StartMode::SchedulePalettesDownload()
{
    Schedule(3, "STARTMODEPALETTEINSTALL", StepPalettesDownload);
}

void StartMode::SchedulePalettesRestore()
{
    Schedule(2, "STARTMODEPALETTEINSTALL", StepRestorePalettes);
}

void StartMode::ScheduleLaunch()
{
    Schedule(1, "STARTMODELAUNCHING", StepLaunch);
    // With one step remaining, stepCount equals step, so this fills the bar before the launch step
    // runs.
    CompleteStep();
}

void StartMode::ContinueAfterBricksInstall()
{
    // Being online is not enough: without the online steps object, the start goes straight on to
    // the palettes.
    if (online && onlineSteps)
        ScheduleBrickVersionDownload();
    else
        SchedulePalettesDownload();
}

// Starts the next step with the bar at the end of the previous one. With step at 2 and 4
// remaining, step becomes 3 and stepCount 6, and the bar shows 2 of 6.
void StartMode::BeginStep(u32 remaining)
{
    const u32 old = step;
    step = old + 1;
    stepCount = remaining <= 1 ? step : std::max(old + remaining, old + 1);
    subStep = 0;
    subStepCount = 1;
    units = 0;
    unitsTotal = 1;
    ShowBar(static_cast<float>(stepCount), static_cast<float>(old));
}

void StartMode::CompleteStep()
{
    subStep = 1;
    subStepCount = 1;
    units = 0;
    unitsTotal = 1;
    ShowBar(static_cast<float>(stepCount), static_cast<float>(step));
}

// Splits the current step into equal parts by scaling the whole bar, so that it still takes whole
// numbers. In step 3 of 6, index 1 of 4 gives a maximum of 24 and a value of 2 * 4 + 1 = 9. The
// count is raised to at least index and 1, which keeps the value within the step and the maximum
// above zero.
void StartMode::SetSubStep(u32 index, u32 count)
{
    subStep = index;
    subStepCount = std::max({index, count, 1u});
    units = 0;
    unitsTotal = 1;
    ShowBar(static_cast<float>(stepCount) * static_cast<float>(subStepCount),
            static_cast<float>((step - 1) * subStepCount + index));
}

// Divides the current sub-step further in the same way. In step 3 of 6 and sub-step 1 of 4, 5 of
// 10 units give a maximum of 240 and a value of (2 * 4 + 1) * 10 + 5 = 95. A total below done, or
// of zero, is raised.
void StartMode::SetUnits(u32 done, u32 total)
{
    units = done;
    unitsTotal = std::max({done, total, 1u});
    ShowBar(static_cast<float>(stepCount) * static_cast<float>(unitsTotal) * static_cast<float>(subStepCount),
            static_cast<float>(((step - 1) * subStepCount + subStep) * unitsTotal + done));
}

void StartMode::ShowBar(float maximum, float value)
{
    // Before the first step the callers' step - 1 wraps around, so their values are replaced by an
    // empty bar.
    if (step == 0)
    {
        maximum = 1;
        value = 0;
    }
    // Recorded even when there is no bar, so GetBarMaximum and GetBarValue still follow the
    // progress.
    barMaximum = maximum;
    barValue = value;
    if (!progressBar)
        return;
    progressBar->SetMaximum(maximum);
    progressBar->SetValue(value);
}

void StartMode::ShowStatus(const char* key)
{
    if (statusText)
        statusText->SetText(LocalizedString::TextOf(key));
}

void StartMode::ShowBytesReceived(u64 received, u64 total, const String& extra)
{
    // Works on a copy, because the stored format must keep its placeholders for the next call.
    String text = bytesReceivedFormat;
    text.ReplaceAll(String("%s1"), Megabytes(received));
    text.ReplaceAll(String("%s2"), Megabytes(total));
    // The extra text goes in last, so a "%s1" or "%s2" inside it is not replaced.
    text.ReplaceAll(String("%s3"), extra);
    if (bytesText)
        bytesText->SetText(text);
}

void StartMode::ShowUpdatedFiles(u32 done, u32 total, const String& extra)
{
    String text = updatedFilesFormat;
    text.ReplaceAll(String("%s1"), DecimalStartMode(done));
    text.ReplaceAll(String("%s2"), DecimalStartMode(total));
    text.ReplaceAll(String("%s3"), extra);
    if (filesText)
        filesText->SetText(text);
}

void StartMode::ClearDetailTexts()
{
    if (filesText)
        filesText->SetText(String());
    if (bytesText)
        bytesText->SetText(String());
}

void StartMode::Alert(u32 kind, const char* message, const char* title)
{
    Application* application = Application::Get();
    if (!application)
        return;
    const String titleText = LocalizedString::TextOf(title);
    const String ok = LocalizedString::TextOf("OK");
    application->MessageBox(kind, LocalizedString::TextOf(message), &titleText, &ok, nullptr, nullptr);
}

// A null second or third key is passed on as a null label instead of an empty one. The first key
// and the title are looked up unconditionally and must be given.
int StartMode::Ask(u32 kind, const String& message, const char* title, const char* first, const char* second,
                   const char* third)
{
    Application* application = Application::Get();
    if (!application)
        return -1;
    const String titleText = LocalizedString::TextOf(title);
    const String firstText = LocalizedString::TextOf(first);
    const String secondText = second ? LocalizedString::TextOf(second) : String();
    const String thirdText = third ? LocalizedString::TextOf(third) : String();
    return application->MessageBox(kind, message, &titleText, &firstText, second ? &secondText : nullptr,
                                   third ? &thirdText : nullptr);
}

void StartMode::OnInstallBricksFailed()
{
    Alert(2, "INSTALLAPPBRICKSFAILED", "INTERNALERRORTITLE");
    abortCommand->Do();
}

void StartMode::OnRestorePalettesFailed()
{
    Alert(2, "REESTABLISHPALETTESFAILED", "REESTABLISHPALETTESFAILEDTITLE");
    abortCommand->Do();
}

void StartMode::StartCopy(RefPointer<PGThreadUpdateObserver> observer)
{
    // The member keeps the observer referenced after this call returns, while the copy may still
    // be running; ReleaseResources drops it.
    copyObserver = observer;
    copyObserver->Start();
}

} // namespace VARO
