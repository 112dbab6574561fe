#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"

namespace VARO {

class BrickConnectSceneControlTool;
class Command;
class Control;
class ControlManager;

// What every brick mode shares, kept once in the object registry: the control that holds
// the building view, the tool that does nothing, and the commands the scripts find in
// "KIV.commands.common".
class BrickModeGlobalObject : public virtual Object
{
public:
    static constexpr const char kRegistryCode[5] = "BMGO";

    // Makes and registers the object unless it exists; the later calls change nothing.
    static bool Create(ControlManager* manager, Control* sceneControl);
    // Null before Create.
    static Control* GetSharedControl();
    static BrickConnectSceneControlTool* GetNoneTool();
    // Lets go of the shared control, the none tool and the commands, before the control
    // manager goes; a later Create fills the object again.
    static void ShutdownShared();

    void FinalRelease() override;

    Command* GetWhatsThisCommand() const { return whatsThisCommand.Get(); }
    Command* GetShowHideCameraControlCommand() const { return showHideCameraControlCommand.Get(); }
    Command* GetAboutCommand() const { return aboutCommand.Get(); }
    Command* GetPreferencesCommand() const { return preferencesCommand.Get(); }

private:
    static RefPointer<BrickModeGlobalObject> Find();
    void Shutdown();
    bool MakeSharedControl(ControlManager* manager, Control* sceneControl);
    void TakeScriptCommands();
    void PublishToScripts();

    RefPointer<BrickConnectSceneControlTool> noneTool;
    RefPointer<Command> openManualCommand;
    RefPointer<Command> openPrivacyPolicyCommand;
    RefPointer<Command> whatsThisCommand;
    RefPointer<Command> showHideCameraControlCommand;
    RefPointer<Command> aboutCommand;
    RefPointer<Command> preferencesCommand;
    RefPointer<Control> sharedControl;
};

} // namespace VARO
