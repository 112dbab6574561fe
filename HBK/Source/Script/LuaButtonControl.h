#pragma once

#include "Base/CommandObserver.h"
#include "Script/LuaControl.h"

namespace VARO {

class ButtonControl;
class Command;

// Binds a push button to a table of the script class "ButtonControl". The
// layout gives every state its look ("Up", "Over", "Down", "Disabled", and
// the element's own "text", "image" and the like for all of them) and the
// "command" the button runs on a primary click and whose enabled state it
// follows. A binding on a control that is no button reads no states.
class LuaButtonControl : public LuaControl, private CommandObserver
{
public:
    LuaButtonControl();
    ~LuaButtonControl() override;

    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);

    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DisconnectAll() override;
    void ReadTextProperties(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;

    // One state element of the node into the description of that index.
    void ReadStateDescription(int index, const char* elementName, const XMLDOMNode& node,
                              LoadContext& context);
    // Follows the command at the path: nil leaves any command, a value that
    // is no command changes nothing.
    static void ObserveCommand(const LuaPlus::LuaObject& start, const String& path,
                               CommandObserver& observer);

    ButtonControl* GetButton() const { return button; }
    Command* GetCommand() const { return CommandObserver::GetSubject(); }

protected:
    using ControlObserver::OnConnect;
    using UpdateObserver::OnConnect;
    void OnConnect(Command* command) override;
    void OnCommandEnabled(bool enabled) override;

private:
    ButtonControl* button = nullptr;
};

} // namespace VARO
