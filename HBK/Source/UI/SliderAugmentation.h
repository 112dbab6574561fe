#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "UI/SliderAugmentationObserver.h"
#include "UI/SpyOnThisAndParentAugmentation.h"

namespace VARO {

// Turns its control into the draggable tab of a slider whose track is the
// control's parent: keeps a value per axis, places the tab from it, and turns
// presses on the track and drags of the tab back into values.
class SliderAugmentation : public SpyOnThisAndParentAugmentation, public Notifier<SliderAugmentationObserver>
{
public:
    SliderAugmentation();

    bool Attach(Control* tab, const String& tabName);
    void FinalRelease() override;

    // Axis false is x, true is y.
    void SetValue(double value, bool axis);
    void SetMaximum(double maximum, bool axis);
    double GetValue(bool axis) const { return axes[axis].value; }
    double GetMinimum(bool axis) const { return axes[axis].minimum; }
    double GetMaximum(bool axis) const { return axes[axis].maximum; }
    bool IsActive(bool axis) const { return axes[axis].active; }

    // The axis the owner reads and writes.
    bool IsVertical() const { return vertical; }
    void SetVertical(bool isVertical) { vertical = isVertical; }

    void SetTabBounds(const Vector2& minimum, const Vector2& maximum);

    void OnParentChanged(Control* sender) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnMouseMoved(Control* sender, const Vector2& point) override;

    virtual void OnTabMouseMoved(Control* sender, const Vector2& point);
    virtual void OnControlMousePressed(Control* sender, const Vector2& point);
    virtual void OnTrackRectangleChanged(Control* sender);

private:
    struct Axis
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double value = 0.0;
        bool active = false;
    };

    Control* GetTrack() const;
    void PlaceTab();
    // Values from a tab position in track coordinates, then placed and told.
    void MoveTabTo(const Vector2& topLeft);
    void NotifyIfChanged(double oldValue, bool axis);

    Axis axes[2];
    bool vertical = true;
    Vector2 tabMinimum{0.0f, 0.0f};
    Vector2 tabMaximum{100000.0f, 100000.0f};
    Vector2 grabPoint{0.0f, 0.0f};
};

} // namespace VARO
