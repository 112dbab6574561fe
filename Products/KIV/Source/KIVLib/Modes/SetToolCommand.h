/*
 * Ties a command to one tool of a scene manager that it observes. Do asks the manager for the
 * tool, and the manager's callback sets the toggle, so a tool change made elsewhere is shown too.
 */
#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

// Makes one tool the scene manager's current tool; toggled while that tool is current.
class SetToolCommand : public Command, public BrickConnectSceneManagerObserver
{
public:
    SetToolCommand(BrickConnectSceneManager* manager, BrickConnectSceneControlTool* tool, bool enabled);
    ~SetToolCommand() override;

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;
    void OnCurrentToolChanged(BrickConnectSceneControlTool* previous, BrickConnectSceneControlTool* current) override;

    BrickConnectSceneControlTool* GetTool() const { return tool.Get(); }

protected:
    // Replaces the held tool only; the manager's current tool and the toggled state are left
    // alone.
    void SetTool(BrickConnectSceneControlTool* newTool) { tool = newTool; }

private:
    RefPointer<BrickConnectSceneControlTool> tool;
};

} // namespace VARO
