#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "UI/ButtonControl.h"

namespace VARO {

// The button on the building view that shows every hidden brick again, as one undo step.
// It shows itself exactly while the view has hidden bricks, whichever tool is current.
class HideToolControl : public ButtonControl, public BrickConnectSceneControlObserver
{
public:
    // The three button states' pictures on the edit screen's sheet.
    static constexpr const char* ImageSheet = "Graphics/EditScreen/UI02.png";
    static constexpr float ImageWidth = 72.0f;
    static constexpr float ImageHeight = 48.0f;

    // A button of the view's control manager, observing the view.
    explicit HideToolControl(BrickConnectSceneControl* view);
    ~HideToolControl() override;

    void FinalRelease() override;

    // Puts the button on the view's top right corner, hidden, with its pictures and tooltip.
    bool CreateOnView();

    void OnMouseClicked(const Vector2& point, int button) override;
    virtual void UpdateVisibility();

    void OnHiddenChanged(bool hidden) override;

private:
    void LoadStateImages();

    BrickConnectSceneControl* view;
};

} // namespace VARO
