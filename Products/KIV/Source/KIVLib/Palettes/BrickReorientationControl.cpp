/*
 * Shows a picture that follows the cursor and is visible only while the cursor has the closed-hand
 * shape and the preference allows it. The constructor connects to the cursor twice, as a control
 * for its movement and as a cursor for its shape, and to the preferences. Create then loads the
 * picture and makes the control, and FinalRelease undoes the connections.
 */
#include "KIVLib/Palettes/BrickReorientationControl.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

const char* const kShowOverlay = "SHOWBRICKREORIENTATION";
const char* const kPicture = "Graphics/General/Cursor_Rtt-Keys.png";

} // namespace

BrickReorientationControl::BrickReorientationControl(ControlManager* owner, KIVCursor* applicationCursor)
    : RenderControl(owner), cursor(applicationCursor)
{
    if (cursor)
    {
        ControlObserver::Connect(cursor.Get());
        KIVCursorObserver::Connect(cursor.Get());
    }
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    // Read once here, because later reads happen only when the preference changes.
    ReadPreference();
}

BrickReorientationControl::~BrickReorientationControl() = default;

void BrickReorientationControl::FinalRelease()
{
    // The connections end before the base class releases the control, so no notification reaches
    // it half torn down.
    PreferencesObserver::Disconnect();
    KIVCursorObserver::Disconnect();
    if (cursor)
        ControlObserver::Disconnect(cursor.Get());
    RenderControl::FinalRelease();
}

bool BrickReorientationControl::Create(Control* cursorParent)
{
    if (!RenderControl::OnCreate())
        return false;
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    const RefPointer<Texture> picture(
        services && renderManager ? services->LoadTexture(String(kPicture), renderManager->GetRender())
                                  : nullptr);
    // Tested before the control is created, so a missing picture leaves no empty control in the
    // parent.
    if (!picture)
        return false;
    if (!Control::Create(cursorParent, nullptr, StyleEnabled | StyleActive, Rect(), 0, false))
        return false;
    // The control takes the picture's size.
    SetImage(picture.Get(), nullptr);
    return true;
}

void BrickReorientationControl::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    // The position can be copied unchanged because both controls have the same parent.
    if (cursor && sender == cursor.Get())
        SetPosition(cursor->GetPosition());
}

void BrickReorientationControl::OnCursorShapeChanged(u32 shape)
{
    SetVisible(shape == KIVCursor::kClosedHand && enabled);
}

void BrickReorientationControl::OnPreferenceChanged(const String& key)
{
    // The overlay shows or hides with the next shape change, not now.
    if (key.EqualsNoCase(String(kShowOverlay)))
        ReadPreference();
}

void BrickReorientationControl::ReadPreference()
{
    // A missing preference leaves `enabled` as it was, which is false at the start.
    const RefPointer<Preferences> preferences = Preferences::Get();
    String value;
    if (!preferences || !preferences->GetPreference(String(kShowOverlay), value))
        return;
    // Parsed into a copy, so that text which is not a boolean cannot disturb the current setting.
    bool parsed = enabled;
    if (FromString(parsed, value))
        enabled = parsed;
}

} // namespace VARO
