#pragma once

#include "Base/AutoPointer.h"
#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <atomic>
#include <mutex>

namespace VARO {

class ApplicationStartup;
class Directory;
class ModalUpdateReciever;
class ModalWindow;
class Path;
class VAROApplicationDelegate;

// The menu items that the application object itself serves.
enum class ApplicationMenuAction
{
    AboutBox,
    Preferences,
    Quit,
};

// The program's single application object. It starts the desktop
// application, runs the main loop whose 0.01 s timer ticks the MainUpdater and
// then the SystemUpdater, runs windows modally and turns launch, quit and
// open-file events into calls of its virtual operations. Not counted: the
// main body creates and deletes it.
class Application
{
public:
    // Loads the preferences (through `startup`, which may be null), publishes
    // the instance, starts the desktop application, runs the launch once and
    // sets the text language. `arguments` must outlive the object.
    Application(const String& name, const BasicArray<String>& arguments, ApplicationStartup* startup);
    // Releases every registry entry while the application still exists.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The single instance, or null; from any thread.
    static Application* Get();

    virtual const BasicArray<String>& GetArguments() const;
    virtual bool CanShowAboutBox();
    virtual bool CanShowPreferences();
    virtual bool CanQuit();
    // Asks ShouldTerminate; on yes, WillTerminate and Quit(1). Every quit
    // request of the desktop and of the menu comes here, so that the main
    // body tears down in order.
    virtual void Terminate();
    virtual void WillFinishLaunching();
    virtual void DidFinishLaunching();
    virtual bool ShouldTerminate();
    virtual void WillTerminate();
    virtual bool OpenDocument();
    virtual bool OpenFile(const Path& path);
    virtual bool SaveDocument();
    virtual bool SaveDocumentAs();
    virtual bool SaveDocumentTo(const Path& path);
    virtual bool AskSaveChanges();
    virtual bool NewDocument();

    // The main loop; returns the code given to Quit, else 1. Called while the
    // loop already runs it returns 1 at once and changes nothing.
    virtual u8 Run();
    // Leaves the main loop (and any modal run inside it); ignored outside Run.
    virtual void Quit(u8 exitCode);
    virtual bool IsRunning() const;
    // The main loop's tick interval in milliseconds while the loop runs, else 0.
    u32 GetTickInterval() const;

    // Runs the window modally until ModalStop; the main updater stands still
    // meanwhile while the window, the receiver (may be null) and the system
    // updater are ticked every 0.01 s. Runs nest: ModalStop ends the
    // innermost, and the outer one goes on. Ignored outside Run.
    virtual void ModalRun(ModalWindow* window, ModalUpdateReciever* receiver);
    virtual void ModalStop();
    virtual bool IsModal();

    // An alert panel; 0 for the default button, 1 for the alternate one, 2
    // for the other one. The base ignores `kind`.
    virtual int MessageBox(u32 kind, const String& message, const String* title, const String* defaultButton,
                           const String* alternateButton, const String* otherButton);
    virtual void ShowAboutBox();
    virtual void ShowPreferences();

    // Up to four numbers of the version text; false when there is none.
    bool GetVersion(u32 version[4]) const;
    void SetVersionText(const String& text);

    // "VARO Company/<name>" in the user's data folder, created when missing;
    // null when that folder cannot be had.
    RefPointer<Directory> GetUserDataDirectory();

    const String& GetName() const { return name; }
    // The program path of a file the desktop asked to open before launching
    // finished; the base only records it.
    const String& GetPendingOpenFile() const { return pendingOpenFile; }
    bool HasFinishedLaunching() const;

    // The desktop asks to open a native file: after launch it goes to
    // OpenFile, before launch it is recorded.
    bool HandleOpenFileRequest(const String& nativePath);

    // Whether a menu item of the application is enabled, and its action.
    bool IsMenuActionEnabled(ApplicationMenuAction action);
    void PerformMenuAction(ApplicationMenuAction action);

private:
    friend class VAROApplicationDelegate;

    void StartDesktopApplication();
    void SetLanguage(ApplicationStartup* startup);

    const BasicArray<String>* arguments;
    u8 exitCode = 1;
    bool running = false;
    std::recursive_mutex mutex;
    String pendingOpenFile;
    String name;
    String versionText;
    AutoPointer<VAROApplicationDelegate> delegate;

    static std::atomic<Application*> instance;
};

} // namespace VARO
