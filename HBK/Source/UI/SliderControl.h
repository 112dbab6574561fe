#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/RenderControl.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

class BitmapMask;

// Picks a number in a range by dragging a thumb along a horizontal track.
// The value stays inside the range, snaps to the step (0: no stepping) and,
// with a preference key, is read from and written to the preferences.
class SliderControl : public RenderControl, public NotifierT<SliderControl, SliderControlObserver>
{
public:
    static constexpr float ValueTolerance = 1e-5f;

    SliderControl(ControlManager* owner, float minimum, float maximum, float step, float value);
    ~SliderControl() override;

    void FinalRelease() override;
    bool OnCreate() override;
    // Makes the track and the thumb (in that order) and takes the preference key.
    virtual bool CreateParts(const String& preferenceName);

    // A rectangle of four zeros is not set; mask rectangles that are not set install no mask.
    void SetImages(Texture* texture, const Rect& trackArea, const Rect& thumb, const Rect& thumbOver,
                   const Rect& thumbDown, const Rect& thumbDisabled, float trackY, BitmapMask* mask,
                   const Rect& trackMaskRect, const Vector2& trackKeyPoint, const Rect& thumbMaskRect,
                   const Vector2& thumbKeyPoint);
    // The value is always brought into the new range.
    void SetRange(float minimum, float maximum, float step, float value);
    void SetValue(float value);
    void Increase(int steps);
    float GetValue() const { return value; }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
    float GetStep() const { return step; }
    void SetPreferenceName(const String& name);
    const String& GetPreferenceName() const { return preferenceName; }
    bool IsDragging() const { return dragging; }

    RenderControl* GetTrack() const { return track.Get(); }
    RenderControl* GetThumb() const { return thumb.Get(); }

    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnMouseEnter(const Vector2& point) override;
    void OnMouseLeave(const Vector2& point) override;
    void OnMouseMoved(const Vector2& point) override;
    void OnMousePressed(const Vector2& point, int button) override;
    void OnMouseReleased(const Vector2& point, int button) override;

    // Both notifier bases; the observer templates reach them by these names.
    using Control::AddObserver;
    using Control::RemoveObserver;
    using NotifierT<SliderControl, SliderControlObserver>::AddObserver;
    using NotifierT<SliderControl, SliderControlObserver>::RemoveObserver;

private:
    // The range's value for a request: clamped, and snapped to the step from the minimum.
    float Constrain(float requested) const;
    // The value under a track position, snapped to the step from 0.
    float ValueAt(float x) const;
    void ChangeValue(float newValue);
    void PlaceThumb();
    void UpdateThumbPicture(const Vector2& point);
    void ShowThumb(const Rect& picture);
    RefPointer<RenderControl> MakePart();

    RefPointer<RenderControl> track;
    RefPointer<RenderControl> thumb;
    RefPointer<Texture> thumbTexture;
    Rect thumbRect;
    Rect thumbOverRect;
    Rect thumbDownRect;
    Rect thumbDisabledRect;
    float minimum;
    float maximum;
    float step;
    float value;
    String preferenceName;
    bool dragging = false;
};

} // namespace VARO
