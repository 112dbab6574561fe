/*
 * Turns a primary-button press on a tool button into a change of tool while a pull is running. The
 * press is ignored unless the pull itself holds the modality and an enabled tool button lies under
 * the pointer.
 */
#include "KIVLib/Modes/ToolChoiceDuringPull.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Tools/LuaToolButtonControl.h"
#include "KIVLib/Tools/PullTool.h"
#include "Script/LuaControl.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

ToolChoiceDuringPull::ToolChoiceDuringPull(BrickConnectSceneManager* manager) : sceneManager(manager) {}

ToolChoiceDuringPull::~ToolChoiceDuringPull() = default;

BrickConnectSceneControlTool* ToolChoiceDuringPull::FindToolButtonAt(const ControlManager& controls,
                                                                     const Vector2& rootPosition)
{
    // The press may land on a child of the button, so the search climbs through the parents. The
    // first tool button found decides: if it is disabled the answer is null and the climb stops.
    for (Control* control = controls.GetControlAt(rootPosition); control; control = control->GetParent())
    {
        const RefPointer<LuaControl> binding = LuaControl::FindForControl(control);
        if (auto* button = dynamic_cast<LuaToolButtonControl*>(binding.Get()))
            return control->IsEffectivelyEnabled() ? button->GetTool() : nullptr;
    }
    return nullptr;
}

void ToolChoiceDuringPull::OnManagerMousePressed(const Vector2& rootPosition, u32 button)
{
    const ControlManager* controls = GetSubject();
    if (button != static_cast<u32>(Control::PrimaryButton) || !controls || !sceneManager)
        return;
    // The counted reference keeps the pull tool alive while it is finished and replaced.
    const RefPointer<PullTool> pull(dynamic_cast<PullTool*>(sceneManager->GetCurrentTool()));
    // Only the pull's own modality: a dialog over the view keeps the toolbar out of reach.
    if (!pull || !pull->IsPulling() || controls->GetModalControl() != pull->GetSceneControl())
        return;
    const RefPointer<BrickConnectSceneControlTool> chosen(FindToolButtonAt(*controls, rootPosition));
    if (!chosen)
        return;
    // The pull is finished while it is still the current tool; only then is the new tool set.
    pull->FinishPull();
    sceneManager->SetCurrentTool(chosen.Get());
}

} // namespace VARO
