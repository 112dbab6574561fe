/*
 * Asks the user, then dissolves the group shown by the row's picture in the scene manager's
 * current view. A click takes counted references first, asks second and looks up view and group
 * last.
 */
#include "KIVLib/Commands/UnGroupButtonControl.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "KIVLib/Palettes/BrickGroupControl.h"
#include "Resources/LocalizedString.h"

namespace VARO {

UnGroupButtonControl::UnGroupButtonControl(BrickConnectSceneManager* scenes, ControlManager* controlManager,
                                           BrickGroupControl* groupPicture)
    : ButtonControl(controlManager), sceneManager(scenes), picture(groupPicture)
{
}

UnGroupButtonControl::~UnGroupButtonControl() = default;

void UnGroupButtonControl::OnMouseClicked(const Vector2& /*point*/, int /*button*/)
{
    // Dissolving discards the row that holds this button and its picture.
    const RefPointer<UnGroupButtonControl> keep(this);
    const RefPointer<BrickGroupControl> keepPicture(picture);
    if (!ConfirmDissolve())
        return;
    // Looked up after the question, so the view and group are those current when the user answers;
    // if either is missing, the confirmed click changes nothing.
    BrickConnectSceneControl* view = sceneManager ? sceneManager->GetSceneControl() : nullptr;
    BrickGroup* group = keepPicture ? keepPicture->GetBrickGroup() : nullptr;
    if (view && group)
        view->UnGroup(group);
}

bool UnGroupButtonControl::ConfirmDissolve()
{
    return AskYesOrNo(LocalizedString(String("DOYOUWANTTODELETEGROUP")),
                      LocalizedString(String("DOYOUWANTTODELETEGROUPTITLE")));
}

} // namespace VARO
