#pragma once

#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "KIVLib/Widgets/KIVCursor.h"
#include "KIVLib/Widgets/KIVCursorObserver.h"
#include "UI/ControlObserver.h"
#include "UI/RenderControl.h"

namespace VARO {

// The picture of the keys that turn a held brick, shown beside the cursor
// exactly while it is the closed hand. The preference
// "SHOWBRICKREORIENTATION" switches it off; it never takes the mouse.
class BrickReorientationControl : public RenderControl,
                                  public ControlObserver,
                                  public KIVCursorObserver,
                                  public PreferencesObserver
{
public:
    BrickReorientationControl(ControlManager* owner, KIVCursor* applicationCursor);
    ~BrickReorientationControl() override;

    void FinalRelease() override;

    // Loads the picture and creates the control, hidden, in `parent` (the
    // cursor's parent); false when the picture is missing.
    bool Create(Control* cursorParent);

    bool IsOverlayEnabled() const { return enabled; }

    // ControlObserver: the cursor control moved.
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    // KIVCursorObserver.
    void OnCursorShapeChanged(u32 shape) override;
    // PreferencesObserver.
    void OnPreferenceChanged(const String& key) override;

private:
    void ReadPreference();

    RefPointer<KIVCursor> cursor;
    bool enabled = false;
};

} // namespace VARO
