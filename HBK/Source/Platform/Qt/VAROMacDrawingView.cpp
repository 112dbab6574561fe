/*
 * Turns Qt's mouse, wheel and key events on one widget into calls on the manager window, and
 * tracks which keys and modifiers are down. Mouse and wheel events compare Qt's modifiers with the
 * stored flags and report each difference as a key going down or up; a modifier key's own events
 * do the same, while typed keys update the flags silently. A press that passes the hit test is
 * remembered until its release. The manager may become null during a call into it, so handlers
 * check it again before using it further.
 */
#include "Platform/Qt/VAROMacDrawingView.h"

#include "Platform/Qt/KeyboardMapping.h"
#include "Platform/Qt/Window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace VARO {

namespace {

// Deltas below this count as no movement, so a purely vertical turn sends no horizontal event.
constexpr float kSmallestWheelDelta = 1e-5f;
// Qt reports one wheel notch as 120 eighths of a degree; the program's
// native amount is one per notch.
constexpr float kWheelNotch = 120.0f;

Vector2 ToVector(const QPointF& point)
{
    return Vector2(static_cast<float>(point.x()), static_cast<float>(point.y()));
}

// The desktop's private-use code unit of a key that types no character.
bool FindFunctionUnit(int qtKey, u16& unit)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
    {
        // Qt numbers F1 to F35 in sequence and the units are taken to run likewise, so F5 becomes
        // the F1 unit plus 4.
        unit = static_cast<u16>(FunctionKeyUnit::F1 + (qtKey - Qt::Key_F1));
        return true;
    }
    static const struct
    {
        int qtKey;
        u16 unit;
    } units[] = {
        {Qt::Key_Up, FunctionKeyUnit::UpArrow},
        {Qt::Key_Down, FunctionKeyUnit::DownArrow},
        {Qt::Key_Left, FunctionKeyUnit::LeftArrow},
        {Qt::Key_Right, FunctionKeyUnit::RightArrow},
        {Qt::Key_Insert, FunctionKeyUnit::Insert},
        {Qt::Key_Delete, FunctionKeyUnit::Delete},
        {Qt::Key_Home, FunctionKeyUnit::Home},
        {Qt::Key_End, FunctionKeyUnit::End},
        {Qt::Key_PageUp, FunctionKeyUnit::PageUp},
        {Qt::Key_PageDown, FunctionKeyUnit::PageDown},
        {Qt::Key_Clear, FunctionKeyUnit::Begin},
        {Qt::Key_Print, FunctionKeyUnit::PrintScreen},
        {Qt::Key_ScrollLock, FunctionKeyUnit::ScrollLock},
        {Qt::Key_Pause, FunctionKeyUnit::Pause},
        {Qt::Key_SysReq, FunctionKeyUnit::SysReq},
        {Qt::Key_Cancel, FunctionKeyUnit::Break},
        {Qt::Key_Stop, FunctionKeyUnit::Stop},
        {Qt::Key_Menu, FunctionKeyUnit::Menu},
        {Qt::Key_Help, FunctionKeyUnit::Help},
        {Qt::Key_Escape, FunctionKeyUnit::Escape},
        {Qt::Key_Backspace, FunctionKeyUnit::Backspace},
        {Qt::Key_Tab, 0x0009},
        {Qt::Key_Backtab, 0x0009},
        {Qt::Key_Return, 0x000D},
        {Qt::Key_Enter, FunctionKeyUnit::KeypadEnter},
    };
    for (const auto& entry : units)
    {
        if (entry.qtKey == qtKey)
        {
            unit = entry.unit;
            return true;
        }
    }
    return false;
}

bool IsControlCharacter(QChar character)
{
    return character.unicode() < 0x20 || character.unicode() == 0x7F;
}

// The characters of a key as typed with Shift but without Ctrl and Alt,
// which change Qt's text into control characters.
QString CharactersIgnoringModifiers(const QKeyEvent* event)
{
    u16 unit = 0;
    // Named keys are settled first, because Qt gives some of them, such as Tab or Escape, control
    // characters as text.
    if (FindFunctionUnit(event->key(), unit))
        return QString(QChar(unit));
    const QString text = event->text();
    const bool commandOrOption = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    // Without Ctrl or Alt, Qt's text already follows the keyboard layout and Shift, so it is used
    // as it stands.
    if (!text.isEmpty() && !commandOrOption && !IsControlCharacter(text.at(0)))
        return text;
    const int key = event->key();
    // Qt's key codes in this range equal the ASCII characters, with letters in upper case. Ctrl+A,
    // whose text is the control character 0x01, thus gives "a", and Ctrl+Shift+A gives "A".
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    {
        QChar character(static_cast<char16_t>(key));
        if (key >= Qt::Key_A && key <= Qt::Key_Z && !(event->modifiers() & Qt::ShiftModifier))
            character = character.toLower();
        return QString(character);
    }
    // A key outside ASCII pressed with Ctrl or Alt still gives its text unless that starts with a
    // control character; otherwise the result is empty and TypeKey reports no key.
    if (!text.isEmpty() && !IsControlCharacter(text.at(0)))
        return text;
    return QString();
}

} // namespace

VAROMacDrawingView::VAROMacDrawingView(Window* window, QWidget* parent) : QWidget(parent), manager(window)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracking makes Qt send moves with no button held; without it the manager would hear of drags
    // alone.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

VAROMacDrawingView::~VAROMacDrawingView() = default;

void VAROMacDrawingView::SetHitTester(HitTester* tester)
{
    hitTester = tester;
}

bool VAROMacDrawingView::IsKeyPressed(Key key) const
{
    return heldKeys.count(static_cast<s32>(key)) != 0;
}

void VAROMacDrawingView::ForgetHeldKeys()
{
    // No key-up is reported for the forgotten keys, and the modifier flags stay as they are.
    heldKeys.clear();
}

u32 VAROMacDrawingView::GetModifiers(Qt::KeyboardModifiers modifiers)
{
    u32 mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= KeyModifierCommand;
    if (modifiers & Qt::ShiftModifier)
        mask |= KeyModifierShift;
    if (modifiers & Qt::AltModifier)
        mask |= KeyModifierOption;
    return mask;
}

u32 VAROMacDrawingView::GetHeldModifiers() const
{
    // Only three flags have a bit in the mask. ControlFlag and CapsLockFlag produce key events but
    // leave the mask unchanged.
    u32 mask = 0;
    if (modifierFlags & CommandFlag)
        mask |= KeyModifierCommand;
    if (modifierFlags & ShiftFlag)
        mask |= KeyModifierShift;
    if (modifierFlags & OptionFlag)
        mask |= KeyModifierOption;
    return mask;
}

void VAROMacDrawingView::ReportKeyDown(Key key, u32 modifiers, bool repeat)
{
    // The key is recorded before the manager is called, so IsKeyPressed already answers true
    // inside its handler. The caller must have checked that manager is not null.
    if (key != Key::Undefined)
        heldKeys.insert(static_cast<s32>(key));
    manager->OnKeyDown(key, modifiers, repeat);
}

void VAROMacDrawingView::ReportKeyUp(Key key, u32 modifiers)
{
    heldKeys.erase(static_cast<s32>(key));
    manager->OnKeyUp(key, modifiers);
}

// Caps Lock is a lock, not a held key: Qt's modifiers do not show it, so only
// its own key events change it.
void VAROMacDrawingView::ReportModifierChanges(Qt::KeyboardModifiers modifiers)
{
    u32 flags = modifierFlags & CapsLockFlag;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= ControlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= OptionFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= CommandFlag;
    SetModifierFlags(flags);
}

void VAROMacDrawingView::SetModifierFlags(u32 flags)
{
    if (manager == nullptr)
        return;
    static const struct
    {
        u32 flag;
        Key key;
    } rows[] = {{CapsLockFlag, Key::CapsLock},
                {ShiftFlag, Key::Shift},
                {ControlFlag, Key::Command},
                {OptionFlag, Key::Alt},
                {CommandFlag, Key::MacCommand}};
    // The new flags are stored before any report, so every event in this batch carries the final
    // mask. Going from Shift to Ctrl reports Shift up and then MacCommand down, both with only the
    // Command bit set.
    const u32 old = modifierFlags;
    modifierFlags = flags;
    const u32 modifiers = GetHeldModifiers();
    for (const auto& row : rows)
    {
        if ((old & row.flag) == (flags & row.flag))
            continue;
        if (flags & row.flag)
            ReportKeyDown(row.key, modifiers, false);
        else
            ReportKeyUp(row.key, modifiers);
        // The handler just called may have cleared the manager, which ReportKeyDown and
        // ReportKeyUp use unchecked.
        if (manager == nullptr)
            return;
    }
}

// Works from the key itself and adds or removes one flag, leaving the others. A true result tells
// the caller that the key is dealt with, so repeats of a held modifier are swallowed and do not
// reach TypeKey.
bool VAROMacDrawingView::HandleModifierKey(const QKeyEvent* event, bool down)
{
    u32 flag = 0;
    switch (event->key())
    {
    case Qt::Key_Shift:
        flag = ShiftFlag;
        break;
    case Qt::Key_Control:
        flag = CommandFlag;
        break;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        flag = OptionFlag;
        break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        flag = ControlFlag;
        break;
    case Qt::Key_CapsLock:
        // Each press turns the lock over; the release changes nothing.
        if (down && !event->isAutoRepeat())
            SetModifierFlags(modifierFlags ^ CapsLockFlag);
        return true;
    default:
        return false;
    }
    if (!event->isAutoRepeat())
        SetModifierFlags(down ? (modifierFlags | flag) : (modifierFlags & ~flag));
    return true;
}

void VAROMacDrawingView::mousePressEvent(QMouseEvent* event)
{
    Press(event, false);
}

void VAROMacDrawingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event, true);
}

void VAROMacDrawingView::Press(QMouseEvent* event, bool doubleClick)
{
    const Qt::MouseButton button = event->button();
    if (manager == nullptr || (button != Qt::LeftButton && button != Qt::RightButton))
    {
        event->ignore();
        return;
    }
    const Vector2 position = ToVector(event->position());
    // The hit test comes before any state changes, so a refused press alters neither the modifiers
    // nor pressTaken and does not by itself lead to an OnMouseUp.
    if (hitTester && !hitTester->HitTest(position))
    {
        event->ignore();
        return;
    }
    // The keyboard's Control key (Super here) makes a left click the
    // alternate one.
    pressAlternate = (button == Qt::RightButton || (event->modifiers() & Qt::MetaModifier)) ? 1 : 0;
    // Set for double clicks too: Qt sends one in place of the second press, and its release must
    // still reach OnMouseUp.
    pressTaken = true;
    // Modifier keys go out before the click, so the manager knows of them when the click arrives.
    ReportModifierChanges(event->modifiers());
    if (manager == nullptr)
        return;
    if (doubleClick)
        manager->OnMouseDoubleClick(position, pressAlternate);
    else
        manager->OnMouseDown(position, pressAlternate);
}

void VAROMacDrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (manager == nullptr)
        return;
    ReportModifierChanges(event->modifiers());
    if (manager != nullptr)
        manager->OnMouseMove(ToVector(event->position()));
}

void VAROMacDrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (manager == nullptr || !pressTaken || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
    {
        event->ignore();
        return;
    }
    pressTaken = false;
    ReportModifierChanges(event->modifiers());
    // The release repeats the press's pressAlternate rather than working it out again, so letting
    // go of Super first does not turn an alternate click into a plain one.
    if (manager != nullptr)
        manager->OnMouseUp(ToVector(event->position()), pressAlternate);
}

void VAROMacDrawingView::wheelEvent(QWheelEvent* event)
{
    if (manager == nullptr)
        return;
    const float dy = static_cast<float>(event->angleDelta().y()) / kWheelNotch;
    const float dx = static_cast<float>(event->angleDelta().x()) / kWheelNotch;
    // Axis 0 is vertical and 1 horizontal. A turn of 120 gives 1.0, and a finer step of 30 gives
    // 0.25.
    if (std::fabs(dy) >= kSmallestWheelDelta)
        manager->OnMouseWheel(0, dy);
    if (manager != nullptr && std::fabs(dx) >= kSmallestWheelDelta)
        manager->OnMouseWheel(1, dx);
    // No check is needed here, since SetModifierFlags returns when manager is null.
    ReportModifierChanges(event->modifiers());
}

void VAROMacDrawingView::keyPressEvent(QKeyEvent* event)
{
    if (manager == nullptr || !isActiveWindow())
        return;
    if (HandleModifierKey(event, true))
        return;
    TypeKey(event, true);
}

void VAROMacDrawingView::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends a release before every repeated press; the key stays
    // down all the while.
    if (manager == nullptr || !isActiveWindow() || event->isAutoRepeat())
        return;
    if (HandleModifierKey(event, false))
        return;
    TypeKey(event, false);
}

// Tab belongs to the program, not to Qt's focus chain.
bool VAROMacDrawingView::focusNextPrevChild(bool)
{
    // Refusing the focus change makes Qt pass Tab on to keyPressEvent.
    return false;
}

void VAROMacDrawingView::TypeKey(const QKeyEvent* event, bool down)
{
    const QString characters = CharactersIgnoringModifiers(event);
    const QString upper = characters.toUpper();
    // Modifier changes seen with a typed key are taken silently.
    u32 flags = modifierFlags & CapsLockFlag;
    const Qt::KeyboardModifiers qtModifiers = event->modifiers();
    if (qtModifiers & Qt::ShiftModifier)
        flags |= ShiftFlag;
    if (qtModifiers & Qt::MetaModifier)
        flags |= ControlFlag;
    if (qtModifiers & Qt::AltModifier)
        flags |= OptionFlag;
    if (qtModifiers & Qt::ControlModifier)
        flags |= CommandFlag;
    modifierFlags = flags;
    const u32 modifiers = GetHeldModifiers();
    const bool numericPad = (qtModifiers & Qt::KeypadModifier) != 0;
    const bool repeat = event->isAutoRepeat();
    // Upper-casing can lengthen text: "ß" becomes "SS", so the shorter length keeps both lookups
    // in range.
    const qsizetype length = std::min(characters.size(), upper.size());
    for (qsizetype index = 0; index < length && manager != nullptr; ++index)
    {
        // The upper-case unit finds the key while the original is what gets typed: "a" is looked
        // up as "A", but OnCharacter receives "a".
        const u16 character = characters.at(index).unicode();
        const u16 unit = upper.at(index).unicode();
        Key key = Key::Undefined;
        if (KeyboardMapping::FindFunctionKey(unit, key))
        {
            if (down)
                ReportKeyDown(key, modifiers, repeat);
            else
                ReportKeyUp(key, modifiers);
            // Function keys end here, so they do not reach OnCharacter.
            continue;
        }
        const bool typed = numericPad ? KeyboardMapping::FindNumpadCharKey(unit, key)
                                      : KeyboardMapping::FindEnglishCharKey(unit, key);
        if (!down)
        {
            if (typed)
                ReportKeyUp(key, modifiers);
            continue;
        }
        if (typed)
            ReportKeyDown(key, modifiers, repeat);
        // Sent even when no key was found, so a character outside the tables still arrives as
        // text.
        if (manager != nullptr)
            manager->OnCharacter(character, modifiers, repeat);
    }
    // Ctrl+W (Command-W) closes the manager through its close request,
    // whatever the menus hold.
    if (down && manager != nullptr && (modifierFlags & CommandFlag) && upper.contains(QLatin1Char('W')))
        this->window()->close();
}

} // namespace VARO
