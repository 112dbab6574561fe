#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "UI/Control.h"
#include "UI/DialControlObserver.h"

namespace VARO {

class Texture;

// A rotary pointer: a picture that turns about a pivot so that it points at the mouse
// while dragged. It keeps no range and no steps and reports the raw angle in radians:
// 0 is the picture as drawn, growing clockwise on screen.
class DialControl : public Control, public NotifierT<DialControl, DialControlObserver>
{
public:
    enum State : u32
    {
        StateNormal = 0,
        StateOver = 1,
        StatePressed = 2,
        StateDisabled = 3,
    };
    static constexpr u32 StateCount = 4;

    struct StateDescription
    {
        RefPointer<Texture> image;
        // Top-left of the state's picture in the texture, in texels.
        Vector2 imagePosition;
        u32 cursorShape = 1;
    };

    explicit DialControl(ControlManager* owner);
    ~DialControl() override;

    void FinalRelease() override;

    // Sets up the four states and creates the control, at least large enough for the
    // pointer to turn about the dial's centre without leaving it.
    bool SetPointerGeometry(const Vector2& pictureSize, const Vector2& pivotPoint);
    // index 0 to 3; false for any other.
    bool SetStateDescription(u32 index, const StateDescription& description);
    // Notifies only when the angle changes.
    void SetAngle(float angle);

    float GetAngle() const { return angle; }
    u32 GetState() const { return state; }
    const Vector2& GetPointerSize() const { return pointerSize; }
    const Vector2& GetPivot() const { return pivot; }
    const Matrix3D& GetTransform() const { return transform; }
    Texture* GetImage() const { return image.Get(); }
    const Rect& GetImageRect() const { return imageRect; }
    const BasicArray<StateDescription>& GetStateDescriptions() const { return stateDescriptions; }

    // The angle that points from the centre of a dial of this size at the point:
    // 0 straight above, pi/2 to the right, in [0, 2 pi).
    static float AngleAt(const Vector2& dialSize, const Vector2& point);
    // The farthest corner of the pointer picture from its pivot.
    static float PointerReach(const Vector2& pictureSize, const Vector2& pivotPoint);

    bool HitTest(const Vector2& point) override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnHidden() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnMouseMoved(const Vector2& point) override;
    void OnMousePressed(const Vector2& point, int button) override;
    void OnMouseReleased(const Vector2& point, int button) override;
    void Draw(ControlRenderContext& context) override;

    // Both notifier bases; the observer templates reach them by these names.
    using Control::AddObserver;
    using Control::RemoveObserver;
    using NotifierT<DialControl, DialControlObserver>::AddObserver;
    using NotifierT<DialControl, DialControlObserver>::RemoveObserver;

private:
    void ChangeState(u32 newState);
    void RefreshPicture();
    void RebuildTransform();
    // Whether the point lies on the turned pointer picture.
    bool IsOnPointer(const Vector2& point) const;
    bool HoldsCapture() const;
    bool IsMouseOver() const;
    void SetAngleFrom(const Vector2& point);

    RefPointer<Texture> image;
    Vector2 pointerSize;
    Rect imageRect;
    Vector2 pivot;
    float angle = 0.0f;
    Matrix3D transform;
    Matrix3D inverseTransform;
    BasicArray<StateDescription> stateDescriptions;
    u32 state = StateNormal;
    u32 stateToDescription[StateCount] = {0, 1, 2, 3};
};

} // namespace VARO
