/*
 * Tracks the current mode in a static pointer and switches what the window shows. Enter shows and
 * enables the control, starts listening to the window and hands it the menu; Exit hides the
 * control and stops listening. Enter sets the pointer before it notifies and Exit clears it after,
 * so observers of the current mode find IsCurrent true in both calls.
 */
#include "KIVLib/Modes/Mode.h"

#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "KIVLib/Modes/ControlManagerWindowObserver.h"
#include "Platform/Qt/Window.h"

namespace VARO {

Mode* Mode::currentMode = nullptr;

Mode::Mode(ControlManager* controlManager, Window* owner)
    : RenderControl(controlManager), window(owner), menu(new Menu()),
      shortcutObserver(new ControlManagerWindowObserver(controlManager))
{
    // The mode's own surface draws nothing; its children do.
    SetAlpha(0.0f);
}

Mode::~Mode()
{
    // A mode destroyed while current must not leave the static pointer dangling.
    if (currentMode == this)
        currentMode = nullptr;
}

bool Mode::Initialize(Control* parentControl, Control* insertAfter)
{
    if (!SetParent(parentControl, insertAfter))
        return false;
    SetMarginAnchors(0, 0, 0, 0, nullptr);
    return true;
}

void Mode::Enter()
{
    SetEnable(true);
    SetVisible(true);
    ListenToWindow();
    if (menu)
        window->SetMenu(menu.Get());
    currentMode = this;
    NotifierT<Mode, ModeObserver>::Notify(&ModeObserver::OnModeEntered, this);
}

void Mode::Exit()
{
    SetEnable(false);
    SetVisible(false);
    StopListeningToWindow();
    NotifierT<Mode, ModeObserver>::Notify(&ModeObserver::OnModeExited, this);
    currentMode = nullptr;
}

void Mode::SetMenu(Menu* newMenu)
{
    // Null does not clear the menu; the previous one stays.
    if (newMenu == nullptr)
        return;
    menu = newMenu;
    if (IsCurrent())
        window->SetMenu(menu.Get());
}

void Mode::FinalRelease()
{
    NotifierT<Mode, ModeObserver>::FinalRelease();
    StopListeningToWindow();
    RenderControl::FinalRelease();
}

void Mode::ListenToWindow()
{
    shortcutObserver->Connect(window.Get());
}

void Mode::StopListeningToWindow()
{
    shortcutObserver->Disconnect();
}

} // namespace VARO
