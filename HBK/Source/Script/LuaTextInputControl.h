#pragma once

#include "Script/LuaControl.h"
#include "UI/TextInputControlObserver.h"

namespace VARO {

class TextInputControl;

// The script class "TextInputControl" (base "Control"): a native text field
// with its text, font, input mode and disabled colour, which tells the
// script "OnTextEntered" and "OnTextChanged" with its own table as sender.
class LuaTextInputControl : public LuaControl, private TextInputControlObserver
{
public:
    // "SetFont" resolves font descriptions below `layouts`.
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager,
                                 const XMLDOMNode& layouts);
    // The binding of argument `index`, which must have its text input.
    static LuaTextInputControl* CheckSelf(lua_State* state, int index);

    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DisconnectAll() override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    TextInputControl* GetTextInput() const { return textInput; }

private:
    void OnTextEntered(TextInputControl* sender) override;
    void OnTextChanged(TextInputControl* sender) override;
    void Relay(TextInputControl* sender, const char* event);

    TextInputControl* textInput = nullptr;
};

} // namespace VARO
