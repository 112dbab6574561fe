#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Platform/Qt/WindowObserver.h"

namespace VARO {

class Command;
class ControlManager;
class KeyboardShortCut;

// A mode's ear on the window: turns key presses into the mode's commands,
// keeps menu keys away from text fields and modal controls, and answers the
// window's close button for the application.
class ControlManagerWindowObserver : public WindowObserver
{
public:
    explicit ControlManagerWindowObserver(ControlManager* manager);
    ~ControlManagerWindowObserver() override;

    void AddKeyboardShortCut(Command* command, u32 key, u32 modifiers);
    const BasicArray<RefPointer<KeyboardShortCut>>& GetShortcuts() const { return shortcuts; }

    void OnKeyDown(Key key, u32 modifiers, bool repeat) override;
    bool OnCloseRequest() override;
    void OnClose() override;
    bool AllowMenuShortcut() override;

private:
    // The focused text field, emptied and unfocused by Escape; no shortcut fires past it.
    bool HandleTextFieldKey(Key key);

    ControlManager* controlManager;
    BasicArray<RefPointer<KeyboardShortCut>> shortcuts;
};

} // namespace VARO
