#pragma once

#include "Base/RefPointer.h"
#include "UI/ButtonControl.h"

namespace VARO {

class BrickConnectSceneManager;
class BrickGroupControl;

// The dissolve button of a group-tree row: after the user confirms, the row's group is
// removed from the current building view's model; its parts and sub-groups pass to its
// parent group and no brick is removed. The view records the undo step.
class UnGroupButtonControl : public ButtonControl
{
public:
    UnGroupButtonControl(BrickConnectSceneManager* sceneManager, ControlManager* controlManager,
                         BrickGroupControl* picture);
    ~UnGroupButtonControl() override;

    // Any mouse button asks.
    void OnMouseClicked(const Vector2& point, int button) override;

private:
    static bool ConfirmDissolve();

    BrickConnectSceneManager* sceneManager;
    RefPointer<BrickGroupControl> picture;
};

} // namespace VARO
