/*
 * Stands between the window and one control manager. A key press goes first to a focused text
 * field and otherwise to the registered shortcuts, while a close request is put to the application
 * before the program ends. A modal control or a focused text field holds back both the shortcuts
 * and the menu keys, so typing does not set off commands. The control manager is kept as a plain
 * pointer and has to outlive this object.
 */
#include "KIVLib/Modes/ControlManagerWindowObserver.h"

#include "Base/Key.h"
#include "KIVLib/Modes/KeyboardShortCut.h"
#include "Platform/Qt/Application.h"
#include "UI/ControlManager.h"
#include "UI/TextInputControl.h"

namespace VARO {

namespace {

TextInputControl* FocusedTextField(const ControlManager* manager)
{
    return dynamic_cast<TextInputControl*>(manager->GetKeyboardFocus());
}

} // namespace

ControlManagerWindowObserver::ControlManagerWindowObserver(ControlManager* manager) : controlManager(manager)
{
}

ControlManagerWindowObserver::~ControlManagerWindowObserver() = default;

void ControlManagerWindowObserver::AddKeyboardShortCut(Command* command, u32 key, u32 modifiers)
{
    shortcuts.Append(Make<KeyboardShortCut>(command, key, modifiers));
}

void ControlManagerWindowObserver::OnKeyDown(Key key, u32 modifiers, bool /*repeat*/)
{
    if (controlManager->GetModalControl() != nullptr || HandleTextFieldKey(key))
        return;
    // Every matching shortcut fires; a command may add or drop shortcuts meanwhile.
    const BasicArray<RefPointer<KeyboardShortCut>> current = shortcuts;
    // The loop runs over the copy, whose references keep a shortcut alive even when a command
    // drops it from the member array.
    for (const RefPointer<KeyboardShortCut>& shortcut : current)
        shortcut->FireIfMatching(static_cast<u32>(key), modifiers);
}

bool ControlManagerWindowObserver::HandleTextFieldKey(Key key)
{
    TextInputControl* field = FocusedTextField(controlManager);
    if (field == nullptr)
        return false;
    if (key == Key::Escape)
    {
        field->SetText(String());
        controlManager->SetFocus(nullptr);
    }
    return true;
}

bool ControlManagerWindowObserver::OnCloseRequest()
{
    Application* application = Application::Get();
    // Without an application there is nobody to object, so the window may close.
    return application == nullptr || application->ShouldTerminate();
}

// A close by the user is a normal end of the program.
void ControlManagerWindowObserver::OnClose()
{
    Application* application = Application::Get();
    if (application == nullptr)
        return;
    application->WillTerminate();
    application->Quit(0);
}

bool ControlManagerWindowObserver::AllowMenuShortcut()
{
    return controlManager->GetModalControl() == nullptr && FocusedTextField(controlManager) == nullptr;
}

} // namespace VARO
