#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplicationObserver.h"
#include "KIVLib/Modes/BGMode.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

class BGAutomaticApplication;
class BIBrick;
class BGScreenShotCommand;
class Command;
class GenerateBuildingGuideCommand;
class HTMLBICommand;
class NextPartBICommand;
class NextStepBICommand;
class PrevPartBICommand;
class PrevStepBICommand;
class RenderControl;
class ReplayPartBICommand;
class SliderControl;
class Texture;

// The automatic building guide: generates the model's instruction on entry (or takes the one
// stored with the model), lets the user step through it with keys, buttons or the step
// slider, and stores it back into the model on exit. Over the building view it shows a step
// counter, the parts of the current step and, inside a sub-assembly, a preview of the
// sub-assembly and the model it joins. Main thread only.
class BGAutomaticMode : public BGMode, public SliderControlObserver, public BGAutomaticApplicationObserver
{
public:
    // What the last navigation was; part navigation back out of a sub-assembly reads it.
    static constexpr s32 kNoNavigation = 0;
    static constexpr s32 kPreviousPartNavigation = 1;
    static constexpr s32 kNextPartNavigation = 2;
    static constexpr s32 kPreviousStepNavigation = 3;
    static constexpr s32 kNextStepNavigation = 4;

    static constexpr u32 kLeftArrowKey = 203;
    static constexpr u32 kRightArrowKey = 205;
    static constexpr u32 kPageUpKey = 201;
    static constexpr u32 kPageDownKey = 209;
    static constexpr u32 kSpaceKey = 57;

    BGAutomaticMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view);
    ~BGAutomaticMode() override;

    bool Create(Mode* editMode, Mode* viewMode, Control* parentControl, Control* insertAfter);

    bool CanEnter() override;
    void Enter() override;
    void Exit() override;
    void FinalRelease() override;

    bool NextPart(bool enterSubsteps) override;
    bool PreviousPart(bool enterSubsteps) override;
    bool NextStep(bool unused, bool animate, BasicArray<BIBrick*>& bricksOut, bool applyCamera) override;
    bool PreviousStep(bool unused, bool animate) override;
    BGApplication* GetApplication() override;
    void UpdateCommands() override;

    void OnValueChanged(SliderControl* changed, float newValue, float oldValue) override;
    void OnStepsUpdated() override;
    void OnPositionChanged(bool atStepBoundary) override;
    void OnProgress(float) override {}
    void OnSceneChanged() override;

    // The overlay (BGAutomaticModeOverlay.cpp).
    void SetStepCounter(u32 current, u32 total);
    void ResetGuideDisplay();
    void ShowGuideDisplay(bool show);
    void UpdateStepPartsPicture();
    // The bricks a step's part pictures show, in placing order. A wire's parts are placed
    // one by one, yet each part's picture shows the whole brick: a part of a brick already
    // shown adds no picture of its own.
    static BasicArray<BIBrick*> PicturedBricks(const BasicArray<BIBrick*>& placed);
    void UpdatePreview();
    void SetPreviewAssembly(bool show, BIBrick* brick);
    void SetPreviewModel(bool show, BIBrick* brick);
    RefPointer<Control> CreatePreviewPicture(BIBrick* brick, float y, const Rect& background);
    void CallScriptMethod(const char* name);

    BGAutomaticApplication* GetAutomaticApplication() const { return application.Get(); }
    s32 GetLastNavigation() const { return lastNavigation; }
    SliderControl* GetSlider() const { return slider.Get(); }
    RenderControl* GetStepNumberText() const { return stepNumberText.Get(); }
    RenderControl* GetStepTotalText() const { return stepTotalText.Get(); }
    RenderControl* GetPartsFrame() const { return partsFrame.Get(); }
    Control* GetPartPicture(u32 index) const { return partPictures[index].Get(); }
    Control* GetPreviewAssemblyPicture() const { return previewAssemblyPicture.Get(); }
    Control* GetPreviewModelPicture() const { return previewModelPicture.Get(); }
    RenderControl* GetPreviewFrameTop() const { return previewFrameTop.Get(); }
    Command* GetNextStepCommand() const;
    Command* GetNextPartCommand() const;
    Command* GetPrevStepCommand() const;
    Command* GetPrevPartCommand() const;
    Command* GetReplayPartCommand() const;
    GenerateBuildingGuideCommand* GetGenerateCommand() const { return generateCommand.Get(); }

    using Control::AddObserver;
    using Control::RemoveObserver;

private:
    bool CreateCommands(Mode* editMode);
    void AddShortcuts();
    bool LoadTextures();
    bool PublishToScripts();
    void StoreInstructionInModel();
    void ObserveSlider(bool observe);

    // Overlay building (BGAutomaticModeOverlay.cpp).
    bool CreateOverlay();
    RefPointer<RenderControl> CreateOverlayPiece(Control* parent, const Vector2& size);
    bool CreatePreviewFrame();
    bool CreateCounterTexts();
    bool CreateSlider();
    void AnchorCounterTexts();
    void ReleasePartPictures();
    void ReleasePreviewPictures();
    void ShowPreviewFrame(bool show);
    void ShowPartPicture(u32 index, BIBrick* brick, Control* parent, float side);

    s32 lastNavigation = kNoNavigation;
    RefPointer<Mode> editMode;
    RefPointer<Texture> guideTexture;
    RefPointer<Texture> skinTexture;
    RefPointer<RenderControl> stepNumberText;
    RefPointer<RenderControl> stepTotalText;
    RefPointer<SliderControl> slider;
    RefPointer<RenderControl> partsFrame;
    RefPointer<RenderControl> partsQuadrants[4];
    RefPointer<Control> partPictures[4];
    RefPointer<Control> previewModelPicture;
    RefPointer<Control> previewAssemblyPicture;
    RefPointer<RenderControl> previewFrameTop;
    RefPointer<RenderControl> previewFrameMiddle;
    RefPointer<RenderControl> previewFrameBottom;
    RefPointer<Command> editModeCommand;
    RefPointer<NextStepBICommand> nextStepCommand;
    RefPointer<NextPartBICommand> nextPartCommand;
    RefPointer<PrevStepBICommand> prevStepCommand;
    RefPointer<PrevPartBICommand> prevPartCommand;
    RefPointer<ReplayPartBICommand> replayPartCommand;
    RefPointer<GenerateBuildingGuideCommand> generateCommand;
    RefPointer<HTMLBICommand> htmlCommand;
    RefPointer<BGScreenShotCommand> screenShotCommand;
    RefPointer<BGAutomaticApplication> application;
    bool observingSlider = false;
};

} // namespace VARO
