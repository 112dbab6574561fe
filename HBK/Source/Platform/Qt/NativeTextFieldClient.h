#pragma once

namespace VARO {

// Hears what the user does in a native text field.
class NativeTextFieldClient
{
public:
    virtual ~NativeTextFieldClient() = default;
    // Return was pressed in the field.
    virtual void OnNativeTextEntered() = 0;
    // The user edited the text (a text set by code is not reported).
    virtual void OnNativeTextChanged() = 0;
    // The field took the keyboard focus, by a click or by code.
    virtual void OnNativeFocusGained() = 0;
};

} // namespace VARO
