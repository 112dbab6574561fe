#pragma once

#include "Base/BasicArray.h"
#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Modes/BrickMode.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Resources/SimpleSoundChangedObserver.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

class DeconstructionCommand;
class GenerateBuildingGuideCommand;
class KIVSkybox;
class Matrix3D;
class PhysicsSceneryElement;
class PhysicsSnapshot;
class Primitive;
class Render;
class SimpleSound;

// The presentation mode: the model in front of a skybox with its ambient sound, without
// grid or editing tool. Play ball throws balls from the model's launcher bricks into a
// simulated arena; the deconstruction lets the model fly apart and back. Leaving the mode
// puts every element back where it stood. Main thread only.
class ViewMode : public BrickMode,
                 public BrickConnectSceneControlObserver,
                 public UpdateObserver,
                 public SimpleSoundChangedObserver,
                 public ControlManagerObserver
{
public:
    // Throws balls from launcher bricks; starts play ball on its first run.
    class PlayBallCommand : public Command
    {
    public:
        explicit PlayBallCommand(ViewMode* owner);
        void Do() override;
        void UpdateCommandEnable() override;

    private:
        ViewMode* viewMode;
    };

    // The design of the ball and of the two launchers.
    static constexpr u32 kBallDesign = 3;
    static constexpr u32 kLauncherDesign = 41533;
    static constexpr u32 kShooterDesign = 43121;

    ViewMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view);
    ~ViewMode() override;

    // The view mode offers no command for the building-guide mode; it only takes it.
    bool Initialize(Mode* editMode, Mode* buildingGuideMode, Control* parentControl, Control* insertAfter);
    void Enter() override;
    void Exit() override;
    void FinalRelease() override;

    void PlayBall();
    void Update() override;
    void OnSimpleSoundChanged(const RefPointer<SimpleSound>& sound, bool looping) override;
    void OnManagerModalControl(bool shown, Control* modal) override;

    KIVSkybox* GetSkybox() const { return skybox.Get(); }
    DeconstructionCommand* GetDeconstructionCommand() const { return deconstructionCommand.Get(); }
    GenerateBuildingGuideCommand* GetBuildingGuideCommand() const { return buildingGuideCommand.Get(); }
    SimpleSound* GetAmbientSound() const { return ambientSound.Get(); }
    bool IsPlayBallActive() const { return playBallActive; }
    const BasicArray<PhysicsSceneryElement*>& GetSceneryElements() const { return sceneryElements; }

    using Control::AddObserver;
    using Control::RemoveObserver;

private:
    Primitive* BallPrimitive() const;
    // The window's renderer; the scene manager's where the controls draw without one.
    Render* GetRenderer() const;
    bool PublishCommands();
    void ShowSkybox();
    void BuildArena();
    void ThrowBalls(Primitive* ball);
    PhysicsSceneryElement* CreateBall(Primitive* ball, const Matrix3D& placement, u32 material);
    void StopPlayBall();
    void ResumeStepping();
    void PauseStepping();
    void RedrawView();

    RefPointer<KIVSkybox> skybox;
    RefPointer<DeconstructionCommand> deconstructionCommand;
    InterfacePointer<PhysicsSnapshot> moveSnapshot;
    bool modelMoved = false;
    bool playBallActive = false;
    u64 lastStepTime = 0;
    RefPointer<SimpleSound> ambientSound;
    RefPointer<Command> editModeCommand;
    RefPointer<Command> changeBackgroundCommand;
    // Handed to the application on entry, so that a save from this mode can generate a guide.
    RefPointer<GenerateBuildingGuideCommand> buildingGuideCommand;
    RefPointer<Command> playBallCommand;
    BasicArray<PhysicsSceneryElement*> sceneryElements;
};

} // namespace VARO
