#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/KIVApplicationObserver.h"
#include "KIVLib/Core/BrickFilter.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Tools/BrickMatcher.h"
#include "KIVLib/Tools/MaterialToolControl.h"
#include "KIVLib/Tools/PickTool.h"

namespace VARO {

class Brick;
class BrickConnectSceneManager;
class ControlManager;

// Recolours a brick by swapping it for one of its palette variants: a click on a brick
// opens a chooser of the variants at the click, nearest first.
class MaterialTool : public PickTool, public KIVApplicationObserver
{
public:
    static constexpr u32 kCursor = 109;
    static constexpr u32 kChooserSpare = 10;
    static constexpr u32 kChooserColumns = 8;

    // referenceFilter decides which palette bricks the variants come from (null: all).
    MaterialTool(bool addExtraItem, BrickFilter* referenceFilter);
    ~MaterialTool() override;

    void FinalRelease() override;

    // Builds the chooser under sceneControl; false when its frame cannot be made.
    bool Initialize(Control* sceneControl, ControlManager* controlManager, BrickConnectSceneManager* sceneManager,
                    BrickFilter* chooserFilter);
    // Called by the chooser after every change; paletteBrick is null when the brick was removed.
    virtual void OnBrickReplaced(Brick* /*brick*/, BrickPalette::Brick* /*paletteBrick*/) {}

    MaterialToolControl* GetControl() const { return control.Get(); }
    BrickMatcher* GetMatcher() const { return matcher.Get(); }
    const Vector2& GetPressPosition() const { return pressPosition; }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnElementsChanged() override;
    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnElementClicked() override;
    void OnBrandChanged(KIVBrands brand) override;

private:
    void BuildMatcher();
    void HideChooser();

    RefPointer<MaterialToolControl> control;
    Vector2 pressPosition;
    BrickConnectSceneManager* sceneManager = nullptr;
    RefPointer<BrickFilter> referenceFilter;
    RefPointer<BrickMatcher> matcher;
    bool addExtraItem;
};

} // namespace VARO
