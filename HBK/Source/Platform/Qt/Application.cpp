/*
 * Carries the application object from construction to teardown. The constructor publishes the
 * instance and launches the desktop delegate, Run drives the delegate's loop, and Quit ends it
 * with a code. The running flag ties these together: Quit and ModalRun do nothing while it is
 * false. The base answers the document operations with false and leaves the launch hooks empty for
 * a derived class to fill.
 */
#include "Platform/Qt/Application.h"

#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "Platform/Qt/PlatformServices.h"
#include "Platform/Qt/SpecialDirectories.h"
#include "Platform/Qt/VAROApplicationDelegate.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kApplicationSupportFolder = 2;

} // namespace

std::atomic<Application*> Application::instance{nullptr};

Application::Application(const String& applicationName, const BasicArray<String>& commandLine,
                         ApplicationStartup* startup)
    : arguments(&commandLine), name(applicationName)
{
    // Preferences come first because SetLanguage reads the language from them at the end of this
    // constructor.
    if (startup != nullptr)
        startup->LoadPreferences(applicationName, commandLine);
    // Pairs with the acquire load in Get: a thread that sees the pointer also sees the name and
    // arguments set before it.
    instance.store(this, std::memory_order_release);
    Platform::Get().SetApplicationName(applicationName);
    InstallPlatformServices();
    StartDesktopApplication();
    SetLanguage(startup);
}

Application::~Application()
{
    // Folders opened by the shell go before the storage tree they belong to.
    SpecialDirectories::Get().Clear();
    ObjectRegistry::Get()->RemoveAll();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        instance.store(nullptr, std::memory_order_release);
    }
    // Goes after the instance is cleared, so Get already answers null while the delegate is
    // destroyed.
    delegate.Reset();
}

Application* Application::Get()
{
    return instance.load(std::memory_order_acquire);
}

void Application::StartDesktopApplication()
{
    // The delegate is stored before Launch, so HasFinishedLaunching and HandleOpenFileRequest can
    // already use it during the launch. All this runs inside the base constructor, so virtual
    // calls made meanwhile reach Application's own versions, not those of a derived class.
    delegate.Reset(new VAROApplicationDelegate(*this));
    delegate->Launch();
}

// Linux has no list of localisations for the program, so the language
// comes from the preferences; without one the text locale keeps its own.
void Application::SetLanguage(ApplicationStartup* startup)
{
    String language;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!preferences || !preferences->GetPreference(String("language"), language))
        return;
    if (startup != nullptr)
        startup->SetLanguage(language);
}

const BasicArray<String>& Application::GetArguments() const
{
    return *arguments;
}

bool Application::CanShowAboutBox()
{
    // Follows CanQuit, as CanShowPreferences does, so a derived class that overrides CanQuit alone
    // switches all three menu items together.
    return CanQuit();
}

bool Application::CanShowPreferences()
{
    return CanQuit();
}

bool Application::CanQuit()
{
    return true;
}

void Application::Terminate()
{
    // A derived class refuses the quit by returning false here; WillTerminate is then not called
    // and the loop goes on.
    if (!ShouldTerminate())
        return;
    WillTerminate();
    Quit(1);
}

void Application::WillFinishLaunching() {}

void Application::DidFinishLaunching() {}

bool Application::ShouldTerminate()
{
    return true;
}

void Application::WillTerminate() {}

bool Application::OpenDocument()
{
    return false;
}

bool Application::OpenFile(const Path&)
{
    return false;
}

bool Application::SaveDocument()
{
    return false;
}

bool Application::SaveDocumentAs()
{
    return false;
}

bool Application::SaveDocumentTo(const Path&)
{
    return false;
}

bool Application::AskSaveChanges()
{
    return false;
}

bool Application::NewDocument()
{
    return false;
}

u8 Application::Run()
{
    if (delegate->IsRunLoopRunning())
        return 1;
    // Reset for each run, so that a loop ending without Quit does not return the code of an
    // earlier run.
    exitCode = 1;
    running = true;
    delegate->StartRunloop();
    running = false;
    return exitCode;
}

void Application::Quit(u8 code)
{
    if (!running)
        return;
    // Cleared before the loop is stopped, so a second Quit while it unwinds is ignored and the
    // first code stands: after Quit(3) and then Quit(1), Run returns 3.
    running = false;
    exitCode = code;
    delegate->StopRunloop();
}

bool Application::IsRunning() const
{
    return running;
}

u32 Application::GetTickInterval() const
{
    return static_cast<u32>(delegate->GetTickInterval());
}

void Application::ModalRun(ModalWindow* window, ModalUpdateReciever* receiver)
{
    if (!running)
        return;
    delegate->ModalRun(window, receiver);
}

void Application::ModalStop()
{
    delegate->ModalStop();
}

bool Application::IsModal()
{
    return delegate->IsModal();
}

int Application::MessageBox(u32 /*kind*/, const String& message, const String* title,
                            const String* defaultButton, const String* alternateButton,
                            const String* otherButton)
{
    return ShowMessageBox(message, title, defaultButton, alternateButton, otherButton);
}

void Application::ShowAboutBox() {}

void Application::ShowPreferences() {}

bool Application::GetVersion(u32 version[4]) const
{
    if (versionText.IsEmpty())
        return false;
    // Cleared first, so that numbers the text lacks come out as 0. If two numbers are read, the
    // loop breaks at index 2 and never reaches index 3, which keeps its 0.
    for (u32 index = 0; index < 4; ++index)
        version[index] = 0;
    u32 position = 0;
    for (u32 index = 0; index < 4; ++index)
    {
        if (!versionText.ParseUInt32(version[index], position))
            break;
    }
    // Any text that is not empty counts as a version, even when fewer than four numbers could be
    // read.
    return true;
}

void Application::SetVersionText(const String& text)
{
    versionText = text;
}

RefPointer<Directory> Application::GetUserDataDirectory()
{
    const RefPointer<Directory> support =
        Platform::Get().GetSpecialDirectory(kApplicationSupportFolder, true);
    if (!support)
        return nullptr;
    String path("VARO Company/");
    path += name;
    return support->OpenDirectory(path, true);
}

bool Application::HasFinishedLaunching() const
{
    // The delegate is null until StartDesktopApplication has made it, which counts as not
    // launched.
    return delegate && delegate->HasFinishedLaunching();
}

bool Application::HandleOpenFileRequest(const String& nativePath)
{
    const String path = Platform::NativePathToPath(nativePath);
    if (!HasFinishedLaunching())
    {
        // There is one slot, so a later request before launch replaces the earlier one. The true
        // returned here means recorded, not opened.
        pendingOpenFile = path;
        return true;
    }
    Path file;
    file.Append(path);
    return OpenFile(file);
}

bool Application::IsMenuActionEnabled(ApplicationMenuAction action)
{
    switch (action)
    {
    case ApplicationMenuAction::AboutBox:
        return CanShowAboutBox();
    case ApplicationMenuAction::Preferences:
        return CanShowPreferences();
    case ApplicationMenuAction::Quit:
        return CanQuit();
    }
    // Reached only by a value outside the enumeration, which counts as enabled.
    return true;
}

void Application::PerformMenuAction(ApplicationMenuAction action)
{
    switch (action)
    {
    case ApplicationMenuAction::AboutBox:
        ShowAboutBox();
        break;
    case ApplicationMenuAction::Preferences:
        ShowPreferences();
        break;
    case ApplicationMenuAction::Quit:
        // Goes through Terminate, not straight to Quit, so that ShouldTerminate can still refuse.
        Terminate();
        break;
    }
}

} // namespace VARO
