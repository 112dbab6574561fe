#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "KIVLib/Palettes/DecorationToolControl.h"
#include "KIVLib/Tools/SurfacePickTool.h"

namespace VARO {

class ControlManager;

// Puts printed decorations on bricks: only faces that the brick database maps decorations
// to light up, and a click on one opens the chooser of those decorations at the click.
class DecorationTool : public SurfacePickTool
{
public:
    static constexpr u32 kCursor = 112;
    static constexpr u32 kChooserColumns = 8;

    DecorationTool();
    ~DecorationTool() override;

    void FinalRelease() override;

    // Builds the highlight and the chooser under sceneControl; false when either fails.
    bool Initialize(Control* sceneControl, ControlManager* controlManager, BrickConnectSceneManager* sceneManager);

    DecorationToolControl* GetControl() const { return control.Get(); }
    const Vector2& GetPressPosition() const { return pressPosition; }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnElementsChanged() override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnSurfaceClicked() override;
    bool IsSurfacePickable(PrimitiveElement* element, int surface) override;

private:
    void HideChooser();

    RefPointer<DecorationToolControl> control;
    Vector2 pressPosition;
};

} // namespace VARO
