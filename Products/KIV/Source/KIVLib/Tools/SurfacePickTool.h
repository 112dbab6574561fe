#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Tools/SurfacePickerMaterial.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

class BrickConnectSceneManager;
class PrimitiveElement;
class Render;

// The base of the tools that work on one surface of one part: it tracks the surface under
// the mouse, draws a pulsing highlight over it, and reports a click when a left press and
// release hit the same surface.
class SurfacePickTool : public BrickConnectSceneControlTool, public UpdateObserver
{
public:
    using HighlightPiece = Pair<RefPointer<Mesh>, Matrix3D>;

    SurfacePickTool(bool cursorFlag, bool mapSurfaces);
    ~SurfacePickTool() override;

    void FinalRelease() override;

    // Builds the highlight material; false when the application draws with shaders and
    // the shaded material cannot be made.
    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    PrimitiveElement* GetHoverElement() const { return hoverElement; }
    int GetHoverSurface() const { return hoverSurface; }
    PrimitiveElement* GetPressedElement() const { return pressedElement; }
    int GetPressedSurface() const { return pressedSurface; }
    bool IsPressed() const { return pressed; }
    const BasicArray<HighlightPiece>& GetHighlight() const { return highlight; }
    SurfacePickerMaterial* GetPickerMaterial() const { return pickerMaterial.Get(); }
    bool IsPulsing() const { return UpdateObserver::GetSubject() != nullptr; }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* overlayQueue, RenderQueue* sceneQueue) override;
    void OnElementsMoved() override;
    void OnElementsChanged() override;
    void OnMouseLeave(Control* control, const Vector2& point) override;
    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnMouseReleased(Control* control, const Vector2& point, int button) override;
    void Update() override;

    virtual void OnPressed() {}
    virtual void OnSurfaceClicked() {}
    virtual void OnReleased() {}
    virtual bool IsSurfacePickable(PrimitiveElement* /*element*/, int /*surface*/) { return true; }

protected:
    virtual void UpdateHighlight();
    // The surface colour of a part's surface, white when the database does not know it.
    Color GetSurfaceColour(PrimitiveElement* element, int surface) const;
    // Appends the geometry pieces that draw the surface, each with the material.
    void CollectPieces(PrimitiveElement* element, int surface, Material* material,
                       BasicArray<HighlightPiece>& out) const;
    void ClearHighlight();
    void SetHighlight(const BasicArray<HighlightPiece>& pieces) { highlight = pieces; }
    void RedrawView();
    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }

private:
    bool IsFromAttachedView(Control* control) const;
    PrimitiveElement* PickSurface(const Vector2& point, int& surface);
    void UpdateHover(const Vector2& point);
    void UpdateHoverAtMouse();

    bool pressed = false;
    PrimitiveElement* hoverElement = nullptr;
    int hoverSurface = -1;
    BasicArray<HighlightPiece> highlight;
    RefPointer<SurfacePickerMaterial> pickerMaterial;
    PrimitiveElement* pressedElement = nullptr;
    int pressedSurface = -1;
    bool mapSurfaces;
    BrickConnectSceneManager* sceneManager = nullptr;
};

} // namespace VARO
