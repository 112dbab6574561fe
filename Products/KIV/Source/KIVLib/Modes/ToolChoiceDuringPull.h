#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

class BrickConnectSceneControlTool;
class BrickConnectSceneManager;
class ControlManager;

// How the user changes the tool while a pull runs. A pull holds the building view modal, so
// the rest of the window, the toolbar with it, turns the pointer away. This hears the presses
// the modality turned away: one on a tool button ends the pull, keeping what it moved as one
// undo step, and makes the button's tool current. Main thread only.
class ToolChoiceDuringPull : public ControlManagerObserver
{
public:
    explicit ToolChoiceDuringPull(BrickConnectSceneManager* sceneManager);
    ~ToolChoiceDuringPull() override;

    void OnManagerMousePressed(const Vector2& rootPosition, u32 button) override;

    // The tool of the enabled tool button at the point of the window, or null.
    static BrickConnectSceneControlTool* FindToolButtonAt(const ControlManager& controls,
                                                          const Vector2& rootPosition);

private:
    RefPointer<BrickConnectSceneManager> sceneManager;
};

} // namespace VARO
