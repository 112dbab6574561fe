#pragma once

#include "Base/Geometry/Vector2.h"
#include "Script/LuaButtonControl.h"

namespace VARO {

// The script class "SliderControl" (base "Control"): the bound button is
// the thumb, its parent the track, and any two controls the script hands
// over are the increase and decrease buttons. The binding keeps the range,
// the step and the value (snapped to the step and clamped to the range),
// places the thumb, drags it, pages the value on clicks of the track and
// the buttons unless the script's "OnParentPressed" or "OnButton" does, and
// can keep the value in a preference. A new slider is vertical with the
// range 0..0 and step 1.
class LuaSliderControl : public LuaButtonControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    static LuaSliderControl* CheckSelf(lua_State* state, int index);

    void DefineEventHandlers(const XMLDOMNode& node, LoadContext& context) override;
    void DetachFromControl() override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnMouseReleased(Control* sender, const Vector2& point, int button) override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnParentChanged(Control* sender) override;
    void OnMouseMoved(Control* sender, const Vector2& point) override;

    // The value the slider takes for a wanted one: the nearest step from the
    // minimum (half a step rounds away from it), within the range.
    double Snap(double target) const;
    // Takes the value, places the thumb and tells the preference and the
    // script; the same value again does nothing.
    void Apply(double result);
    void SetRange(double newMinimum, double newMaximum, double newStep);
    // Where the value lies in the range, 0 to 1; 0 for an empty range.
    double GetFactor() const;
    void SetPreferenceName(const String& newName);
    void SetButton(Control* newButton, bool increase);
    void PlaceThumb();
    void PageStep(bool increase);

    // Each layout setting places the thumb again.
    void SetVertical(bool vertical);
    void SetReverse(bool reversed);
    void SetProportional(bool proportionalThumb);
    void SetProportionalOverUnder(double over, double under);
    // True makes the track take mouse presses; false leaves the track as it is.
    void SetRespondToParentMousePressed(bool respond);

    double GetMinimum() const { return minimum; }
    double GetMaximum() const { return maximum; }
    double GetStep() const { return step; }
    double GetValue() const { return value; }
    bool GetVertical() const { return axis == 1; }
    bool GetReverse() const { return reverse; }
    bool GetProportional() const { return proportional; }
    double GetProportionalOver() const { return proportionalOver; }
    double GetProportionalUnder() const { return proportionalUnder; }
    bool GetRespondToParentMousePressed() const { return respondToParentMousePressed; }
    const String& GetPreferenceName() const { return preferenceName; }
    Control* GetTrack() const { return track; }

private:
    void NotifyValueChanged();
    void ParentPressed(bool increase, double pressedFactor);
    void ButtonClicked(bool increase);
    void Drag(const Vector2& point);
    void ListenToTrack(Control* control);

    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
    double value = 0.0;
    double proportionalOver = 0.0;
    double proportionalUnder = 0.0;
    RefPointer<Control> increaseButton;
    RefPointer<Control> decreaseButton;
    Control* track = nullptr;
    String preferenceName;
    u32 layoutDepth = 0;
    // 0 lays the slider out along x, 1 along y.
    u32 axis = 1;
    bool reverse = false;
    bool proportional = false;
    bool respondToParentMousePressed = false;
    bool dragging = false;
    Vector2 dragAnchor;
};

} // namespace VARO
