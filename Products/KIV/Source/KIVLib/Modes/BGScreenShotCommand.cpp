#include "KIVLib/Modes/BGScreenShotCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Modes/BGMode.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

// The renderer of the view's control manager, else the scene manager's shared one.
Render* RendererOfBGScreenShotCommand(BrickConnectSceneControl* view)
{
    if (!view)
        return nullptr;
    if (auto* controls = dynamic_cast<RenderControlManager*>(view->GetManager()); controls && controls->GetRender())
        return controls->GetRender();
    return view->GetSceneManager() ? view->GetSceneManager()->GetRender() : nullptr;
}

} // namespace

BGScreenShotCommand::BGScreenShotCommand(BrickConnectSceneControl* view, BGMode* guideMode)
    : ScreenShotCommand(view), mode(guideMode), render(RendererOfBGScreenShotCommand(view))
{
}

BGScreenShotCommand::~BGScreenShotCommand() = default;

void BGScreenShotCommand::Do()
{
    if (!queue)
        queue = Make<RenderQueue>(render, kQueueRoom);
    RenderSceneSnapshot(mode, queue.Get());
    SaveScreenShot(queue.Get());
    // The next picture starts from an empty queue, also when this one was not saved.
    queue->Clear();
}

} // namespace VARO
