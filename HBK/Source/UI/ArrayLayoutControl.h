#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/Control.h"
#include "UI/ControlObserver.h"

namespace VARO {

// Lines its listed children up along one axis, each at its own size, with a
// gap and margins, and can size itself to fit them. It watches the children
// and lays out again when one moves, resizes, rescales, shows or hides.
class ArrayLayoutControl : public Control, public ControlObserver
{
public:
    enum AutoSizeMode : u32
    {
        AutoSizeOff = 0,
        // The main-axis extent fits the children.
        AutoSizeSingle = 1,
        // The cross-axis extent also becomes the largest child's.
        AutoSizeBoth = 2,
    };

    using Controls = BasicArray<RefPointer<Control>>;

    explicit ArrayLayoutControl(ControlManager* manager);
    ~ArrayLayoutControl() override;

    void FinalRelease() override;

    bool GetColumnMode() const { return columnMode; }
    void SetColumnMode(bool value);
    u32 GetAutoSizeMode() const { return autoSizeMode; }
    void SetAutoSizeMode(u32 mode);
    bool GetReverseMode() const { return reverseMode; }
    void SetReverseMode(bool value);
    // Distances are rounded to whole numbers.
    float GetSpacing() const { return spacing; }
    void SetSpacing(float value);
    float GetLeadingMargin() const { return leadingMargin; }
    void SetLeadingMargin(float value);
    float GetTrailingMargin() const { return trailingMargin; }
    void SetTrailingMargin(float value);

    void AddControl(Control* control);
    // An index past the end appends.
    void InsertControl(Control* control, u32 index);
    void RemoveControl(Control* control);
    void RemoveControls();
    u32 GetNumberOfControls() const { return controls.GetSize(); }
    Controls::const_iterator GetControlsBegin() const { return controls.begin(); }
    Controls::const_iterator GetControlsEnd() const { return controls.end(); }

    // "off", "single" or "both" at pos; false (mode 1) otherwise.
    static bool ParseAutoSizeMode(u32& mode, const String& text, u32& pos);

    void Layout();

    virtual void OnControlRectangleChanged(Control* sender);
    virtual void OnControlScaleChanged(Control* sender);
    virtual void OnControlShown(Control* sender);
    virtual void OnControlHidden(Control* sender);

    // ControlObserver.
    void OnRectangleChanged(Control* control, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnScaleChanged(Control* control, const Vector2& oldScale) override;
    void OnShown(Control* control) override;
    void OnHidden(Control* control) override;

    using Control::OnHidden;
    using Control::OnRectangleChanged;
    using Control::OnScaleChanged;
    using Control::OnShown;

private:
    void LayOutAfterChildChange(Control* sender);
    void StopWatching(Control* control);
    // The rounded extent of a child on an axis.
    static float Extent(const Control& control, int axis);

    Controls controls;
    bool columnMode = true;
    bool reverseMode = false;
    bool inLayout = false;
    u32 autoSizeMode = AutoSizeSingle;
    float spacing = 0.0f;
    float leadingMargin = 0.0f;
    float trailingMargin = 0.0f;
};

} // namespace VARO
