#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"

namespace VARO {

class PrimitiveElement;

// Turns the left mouse button on the building view into picking events: a press picks
// the element under the mouse, a release over it is a click, moving a few pixels from a
// picked element drags it, and moving them from empty space opens a rubber band that
// collects the parts wholly inside. Decides nothing itself: subclasses answer the hooks.
class PickTool : public BrickConnectSceneControlTool
{
public:
    explicit PickTool(bool cursorFlag = false);
    ~PickTool() override;

    // Whether a drag from the press point to a rectangle of this size has left the click:
    // more than 3 pixels one way and more than 1 the other.
    static bool IsBeyondDragThreshold(float width, float height);

    const Vector2& GetPressPoint() const { return pressPoint; }
    const Rect& GetDragRect() const { return dragRect; }
    bool IsRectangleActive() const { return rectangleActive; }
    bool IsElementDragging() const { return elementDragging; }
    bool IsPressed() const { return pressed; }
    PrimitiveElement* GetPressedElement() const { return pressedElement; }
    const Vector3& GetPickPosition() const { return pickPosition; }
    const Scene::ElementsByDistance& GetRectangleElements() const { return rectangleElements; }
    const BasicArray<RefPointer<Part>>& GetRectangleParts() const { return rectangleParts; }

    virtual void OnPickStarted() {}
    virtual void OnElementDragged() {}
    virtual void OnElementClicked() {}
    virtual void OnRectangleStarted() {}
    virtual void OnRectangleChanged() {}
    virtual void OnRectangleEnded() {}
    virtual void OnPickEnded() {}

    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnMouseReleased(Control* control, const Vector2& point, int button) override;
    void OnMouseCaptureLost(Control* control) override;
    void OnRender2D(Render* render, ControlRenderContext* context) override;
    void OnElementsChanged() override;
    void OnDisconnect(BrickConnectSceneControl* view) override;

protected:
    // Parts the press ignores, and parts it considers beside the scene's.
    BasicArray<RefPointer<Part>> excludedParts;
    BasicArray<RefPointer<Part>> extraParts;

private:
    bool IsFromAttachedView(Control* control) const;
    PrimitiveElement* PickAt(const Vector2& point, Vector3* position);
    void CollectRectangleParts();

    Vector2 pressPoint;
    Rect dragRect;
    bool rectangleActive = false;
    bool elementDragging = false;
    bool pressed = false;
    PrimitiveElement* pressedElement = nullptr;
    Vector3 pickPosition;
    Scene::ElementsByDistance rectangleElements;
    BasicArray<RefPointer<Part>> rectangleParts;
};

} // namespace VARO
