#pragma once

#include "Base/Color.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Platform/Qt/NativeTextFieldClient.h"
#include "UI/Control.h"
#include "UI/ControlObserver.h"
#include "UI/TextInputControlObserver.h"

namespace VARO {

class Font;
class NativeTextField;

// The one control that does not draw its text itself: a native text field
// of the desktop lies over the control's rectangle and follows every move
// of the control and of its ancestors, its visibility and its enabled
// state. The field may be restricted to numbers; observers hear Return and
// every change of the text.
class TextInputControl : public Control,
                         public NotifierT<TextInputControl, TextInputControlObserver>,
                         public ControlObserver,
                         private NativeTextFieldClient
{
public:
    // The kinds of input, as NumberInputFilter names them.
    static constexpr int FreeText = 0;
    static constexpr int Int = 1;
    static constexpr int UInt = 2;
    static constexpr int Real = 3;

    explicit TextInputControl(ControlManager* owner);
    ~TextInputControl() override;

    void FinalRelease() override;
    bool HitTest(const Vector2& point) override;
    void OnParentChanged() override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    // The observer side of these names stays callable next to the control side.
    using ControlObserver::OnDisabled;
    using ControlObserver::OnEnabled;
    using ControlObserver::OnHidden;
    using ControlObserver::OnKeyboardFocusGained;
    using ControlObserver::OnShown;
    void OnShown() override;
    void OnHidden() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers) override;
    void Draw(ControlRenderContext& context) override;

    // Makes the field over the manager's window, once, after Control::Create.
    // False when the window has no native side.
    bool CreateNativeTextField();
    bool HasNativeTextField() const { return field.Get() != nullptr; }
    NativeTextField* GetNativeTextField() const { return field.Get(); }

    // Observers hear OnTextChanged once.
    bool SetText(const String& text);
    String GetText() const;
    // Only fonts of the platform layer; false, and no change, for others.
    bool SetFont(Font* font);
    void ResizeHeightToFitLines(u32 lines);
    // A new kind empties the field (observers hear it); the same kind again
    // keeps the text.
    void SetInputType(int type);
    int GetInputType() const { return inputType; }
    // "FreeText", "Int", "UInt" or "Real" at `position`; false, `type` kept, otherwise.
    static bool ParseInputType(int& type, const String& text, u32& position);
    // How many digits SetFloatValue shows after the separator.
    void SetMaximumFractionDigits(u32 digits) { maximumFractionDigits = digits; }
    // A Real text is typed with the user's decimal separator; both read and
    // write it. Not a number reads as 0. Setting does not notify.
    float GetFloatValue() const;
    void SetFloatValue(float value);
    void SetDisabledColor(const Color& color) { disabledColor = color; }
    const Color& GetDisabledColor() const { return disabledColor; }

    // Observes every ancestor anew and places the field.
    virtual void TrackAncestors();
    virtual void UpdateNativeFrame();

    // The ancestors' moves and re-parenting.
    void OnParentChanged(Control* sender) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;

    using Control::AddObserver;
    using Control::RemoveObserver;
    using NotifierT<TextInputControl, TextInputControlObserver>::AddObserver;
    using NotifierT<TextInputControl, TextInputControlObserver>::RemoveObserver;
    using NotifierT<TextInputControl, TextInputControlObserver>::GetObserverCount;

private:
    using TextNotifier = NotifierT<TextInputControl, TextInputControlObserver>;

    void OnNativeTextEntered() override;
    void OnNativeTextChanged() override;
    void OnNativeFocusGained() override;
    void StopTrackingAncestors();
    void UpdateNativeVisibility();

    int inputType = FreeText;
    u32 maximumFractionDigits = 0xFFFFFFFF;
    Color disabledColor{0.5f, 0.5f, 0.5f, 0.5f};
    RefPointer<NativeTextField> field;
};

} // namespace VARO
