/*
 * Joins a control to a native text field that holds the text and takes the typing. Control events
 * flow down to the field as frame, visibility, editability and focus; the field's own events come
 * back through the OnNative methods and go out to the text observers. The field's frame is
 * absolute, so the control observes its whole chain of ancestors and rebuilds that chain after a
 * re-parenting. Until CreateNativeTextField succeeds there is no field, and most calls that would
 * reach it do nothing.
 */
#include "UI/TextInputControl.h"

#include "Base/ValueText.h"
#include "Platform/Qt/NativeTextField.h"
#include "Platform/Qt/NumberInputFilter.h"
#include "Platform/Qt/NumberLocale.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VARO {

namespace {

// Indexed by the input type constants, so the order must stay that of FreeText 0 to Real 3.
const char* const kInputTypeNames[] = {"FreeText", "Int", "UInt", "Real"};

} // namespace

TextInputControl::TextInputControl(ControlManager* owner) : Control(owner)
{
    // Mouse events over the field go to the desktop, and a control of ours
    // that takes the keyboard focus takes it back from the field.
    SetNative(true);
}

TextInputControl::~TextInputControl()
{
    // Still set only when FinalRelease has not cleared it; the field must not keep a client that
    // is gone.
    if (field)
        field->ForgetClient();
}

void TextInputControl::FinalRelease()
{
    // Incoming notifications are cut first. The field forgets its client before the reference is
    // dropped, because another holder could keep the field alive.
    StopTrackingAncestors();
    NotifierT<TextInputControl, TextInputControlObserver>::DetachAllObservers();
    if (field)
        field->ForgetClient();
    field = nullptr;
    Control::FinalRelease();
}

bool TextInputControl::HitTest(const Vector2& /*point*/)
{
    return true;
}

bool TextInputControl::CreateNativeTextField()
{
    if (field)
        return true;
    field = NativeTextField::Create(GetManager()->GetWindow(), this);
    if (!field)
        return false;
    // The field starts from the control's present state, since changes made before it existed had
    // nothing to act on.
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse | InteractionKeyboardFocus);
    field->SetEditable(IsEnabled());
    TrackAncestors();
    UpdateNativeVisibility();
    return true;
}

void TextInputControl::StopTrackingAncestors()
{
    // Disconnect shortens the list being read, so the last subject is taken again each time
    // instead of iterating.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
}

void TextInputControl::TrackAncestors()
{
    // The old chain goes first, so that former ancestors stop moving the field and remaining ones
    // are not connected twice.
    StopTrackingAncestors();
    for (Control* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        ControlObserver::Connect(ancestor);
    UpdateNativeFrame();
}

void TextInputControl::UpdateNativeFrame()
{
    if (field)
        field->SetFrame(Rect(GetAbsolutePosition(), GetSize()));
}

void TextInputControl::UpdateNativeVisibility()
{
    if (field)
        field->SetHidden(!IsEffectivelyVisible());
}

void TextInputControl::OnParentChanged()
{
    if (field)
    {
        TrackAncestors();
        UpdateNativeVisibility();
    }
    Control::OnParentChanged();
}

void TextInputControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    UpdateNativeFrame();
    Control::OnRectangleChanged(oldPosition, oldSize);
}

void TextInputControl::OnParentChanged(Control* /*sender*/)
{
    // The chain above the sender has changed, so all of it is observed anew, which also places the
    // field again.
    if (field)
    {
        TrackAncestors();
        UpdateNativeVisibility();
    }
}

void TextInputControl::OnRectangleChanged(Control* /*sender*/, const Vector2& /*oldPosition*/,
                                          const Vector2& /*oldSize*/)
{
    UpdateNativeFrame();
}

void TextInputControl::OnShown()
{
    UpdateNativeVisibility();
    Control::OnShown();
}

void TextInputControl::OnHidden()
{
    UpdateNativeVisibility();
    Control::OnHidden();
}

void TextInputControl::OnEnabled()
{
    if (field)
        field->SetEditable(true);
    Control::OnEnabled();
}

void TextInputControl::OnDisabled()
{
    if (field)
        field->SetEditable(false);
    Control::OnDisabled();
}

void TextInputControl::OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers)
{
    // Focus given by code reaches the field, so that typing goes there.
    if (field)
        field->TakeFocus();
    Control::OnKeyboardFocusGained(byMouse, previousFocus, modifiers);
}

void TextInputControl::Draw(ControlRenderContext& context)
{
    // The state left behind is the control drawn before this one: without our own transform
    // and scissor the fill lands on that neighbour.
    context.SetRenderMode(false);
    const Color clear = IsEffectivelyEnabled() ? Color(0.0f, 0.0f, 0.0f, 0.0f) : disabledColor;
    context.DrawFilledRectangle(Rect(GetSize()), clear, false);
    Control::Draw(context);
}

bool TextInputControl::SetText(const String& text)
{
    if (field)
        field->SetText(text);
    // An observer may release the last other reference to this control; the local one keeps it
    // alive until Notify returns.
    const RefPointer<TextInputControl> keepAlive(this);
    TextNotifier::Notify(&TextInputControlObserver::OnTextChanged, this);
    return true;
}

String TextInputControl::GetText() const
{
    return field ? field->GetText() : String();
}

bool TextInputControl::SetFont(Font* font)
{
    return field && field->SetFont(font);
}

void TextInputControl::ResizeHeightToFitLines(u32 lines)
{
    if (!field)
        return;
    // Each line takes the font's line height plus 4: three lines of a font 16 high give 3 * 20 =
    // 60.
    const float height = static_cast<float>(lines) * (field->GetFontLineHeight() + 4.0f);
    SetSize(Vector2(GetSize().x, height));
}

void TextInputControl::SetInputType(int type)
{
    if (type == inputType)
        return;
    // Stored before the text is emptied, because SetText notifies and an observer asking for the
    // type must get the new one.
    inputType = type;
    if (field)
        field->SetInputType(static_cast<u32>(type));
    SetText(String());
}

bool TextInputControl::ParseInputType(int& type, const String& text, u32& position)
{
    for (int candidate = 0; candidate < 4; ++candidate)
    {
        // Each candidate advances its own copy, so a failed match leaves the caller's position
        // alone.
        u32 at = position;
        if (MatchToken(String(kInputTypeNames[candidate]), text, at, UniChar(',')))
        {
            type = candidate;
            position = at;
            return true;
        }
    }
    return false;
}

float TextInputControl::GetFloatValue() const
{
    // Only Real text uses the user's separator: where that is a comma, "2,5" reads as 2.5. The
    // other kinds are read with a point.
    const UniChar separator = inputType == Real ? NumberLocale::GetDecimalSeparator() : UniChar('.');
    float value = 0.0f;
    if (!FromString(value, NumberInputFilter::ToCNumber(GetText(), separator)))
        return 0.0f;
    return value;
}

void TextInputControl::SetFloatValue(float value)
{
    String text;
    // Whole-number kinds ignore the digit limit and round halves away from zero: 2.5 becomes 3.
    if (inputType == Int || inputType == UInt)
        text.Append(static_cast<s64>(std::lround(value)));
    else if (maximumFractionDigits != 0xFFFFFFFF)
    {
        // The cap of 20 digits makes the buffer sufficient: the largest float has 39 digits before
        // the point, so sign, point, fraction and terminator bring it to 62 characters.
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.*f", static_cast<int>(std::min(maximumFractionDigits, 20u)),
                      static_cast<double>(value));
        text = String(buffer);
    }
    else
        text.Append(value);
    if (inputType == Real)
        text = NumberInputFilter::FromCNumber(text, NumberLocale::GetDecimalSeparator());
    // Goes straight to the field and not through SetText, which would notify the observers.
    if (field)
        field->SetText(text);
}

void TextInputControl::OnNativeTextEntered()
{
    const RefPointer<TextInputControl> keepAlive(this);
    TextNotifier::Notify(&TextInputControlObserver::OnTextEntered, this);
}

void TextInputControl::OnNativeTextChanged()
{
    const RefPointer<TextInputControl> keepAlive(this);
    TextNotifier::Notify(&TextInputControlObserver::OnTextChanged, this);
}

// The HasKeyboardFocus test ends a possible circle: gaining the manager's focus makes the field
// take focus, which can report back here.
void TextInputControl::OnNativeFocusGained()
{
    // The manager's focus follows a click into the field.
    if (IsAttached() && !HasKeyboardFocus())
        SetFocus(true);
}

} // namespace VARO
