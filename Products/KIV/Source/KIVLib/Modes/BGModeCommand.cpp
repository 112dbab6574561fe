#include "KIVLib/Modes/BGModeCommand.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Modes/Mode.h"

namespace VARO {

BGModeCommand::BGModeCommand(Mode* buildingGuideMode, BrickConnectSceneControl* view)
    : ModeNavigationCommand(buildingGuideMode)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    // The scene rule applies from the start, not only after the first model change.
    UpdateCommandEnable();
}

void BGModeCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    ModeNavigationCommand::FinalRelease();
}

void BGModeCommand::UpdateCommandEnable()
{
    SetEnable(TargetIsReachable() && SceneHasBricks());
}

void BGModeCommand::OnModeExited(Mode*)
{
    // The mode is still current while it tells that it is leaving.
    SetEnable(SceneHasBricks());
}

void BGModeCommand::OnElementsMoved()
{
    UpdateCommandEnable();
}

void BGModeCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

bool BGModeCommand::SceneHasBricks() const
{
    const BrickConnectSceneControl* view = GetSceneControl();
    const Scene* scene = view ? view->GetScene() : nullptr;
    return scene && !scene->IsEmpty();
}

} // namespace VARO
