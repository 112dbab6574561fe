#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "KIVLib/Modes/ModeObserver.h"
#include "UI/RenderControl.h"

namespace VARO {

class Command;
class ControlManagerWindowObserver;
class Menu;
class Window;

// One whole-window screen of the application. At most one mode is current:
// it is visible, enabled, shows its menu and hears the window's keys through
// its shortcut observer. Modes are switched by leaving the current one and
// entering the next; entering does not leave the previous mode.
class Mode : public RenderControl, public Notifier<ModeObserver>
{
public:
    Mode(ControlManager* controlManager, Window* owner);
    ~Mode() override;

    // The mode's own observers; the control's are reached through Control.
    using NotifierT<Mode, ModeObserver>::AddObserver;
    using NotifierT<Mode, ModeObserver>::RemoveObserver;

    // Puts the mode under the parent and stretches it over the parent.
    bool Initialize(Control* parentControl, Control* insertAfter);

    virtual void Enter();
    virtual void Exit();
    virtual bool CanEnter() { return true; }
    virtual bool CanExit() { return true; }

    // Shown by the window at once while the mode is current, else on Enter.
    void SetMenu(Menu* newMenu);
    Menu* GetMenu() const { return menu.Get(); }
    Window* GetWindow() const { return window.Get(); }
    ControlManagerWindowObserver* GetShortcutObserver() const { return shortcutObserver.Get(); }

    static Mode* GetCurrentMode() { return currentMode; }
    bool IsCurrent() const { return currentMode == this; }

    void FinalRelease() override;

protected:
    // What the derived modes make for themselves, kept alive as long as the mode.
    BasicArray<RefPointer<Control>> ownedControls;
    BasicArray<RefPointer<Command>> ownedCommands;
    BasicArray<RefPointer<Object>> ownedObjects;

private:
    void ListenToWindow();
    void StopListeningToWindow();

    RefPointer<Window> window;
    RefPointer<Menu> menu;
    RefPointer<ControlManagerWindowObserver> shortcutObserver;

    static Mode* currentMode;
};

} // namespace VARO
