/*
 * Runs the mode that plays an automatically generated building guide. Create makes the commands,
 * shortcuts, textures, overlay and script entries once; Enter hands the scene and any stored
 * instruction to the guide application, generates the steps and shows them, and Exit stores the
 * result in the model and restores the view. Navigation comes from commands, keys and the slider,
 * and the application's current step is the state they share. OnStepsUpdated carries that step
 * back to the counter, the commands and the slider.
 */
#include "KIVLib/Modes/BGAutomaticMode.h"

#include "Base/Color.h"
#include "Base/Command.h"
#include "Base/Refusal.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Modes/BGScreenShotCommand.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/ControlManagerWindowObserver.h"
#include "KIVLib/Modes/HTMLBICommand.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Modes/ModeNavigationCommand.h"
#include "KIVLib/Modes/NextPartBICommand.h"
#include "KIVLib/Modes/NextStepBICommand.h"
#include "KIVLib/Modes/PrevPartBICommand.h"
#include "KIVLib/Modes/PrevStepBICommand.h"
#include "KIVLib/Modes/ReplayPartBICommand.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "UI/RenderControlManager.h"
#include "UI/SliderControl.h"

namespace VARO {

namespace {

const char* const kGuideSheet = "Graphics/General/Icon_BI2.png";
const char* const kSkinSheet = "Graphics/KIVgraphics01.png";
const Color kGuideBackground(0.4f, 0.55f, 0.79f, 1.0f);
const Color kEditBackground(0.8f, 0.8f, 0.8f, 1.0f);

// Null when there is no script manager, which makes PublishToScripts fail.
LuaPlus::LuaState* ScriptState()
{
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    return scripts ? scripts->GetLuaState() : nullptr;
}

// Reuses a table that already exists, so entries stored in it earlier under the same name survive.
LuaPlus::LuaObject GuideTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

// Null when the manager is not one that renders.
Render* RendererOf(ControlManager* manager)
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(manager);
    return renderManager ? renderManager->GetRender() : nullptr;
}

BI* InstructionOf(BrickConnectSceneControl* view)
{
    return view ? BI::From(view->GetBI()) : nullptr;
}

} // namespace

BGAutomaticMode::BGAutomaticMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : BGMode(owner, ownerWindow, view), application(Make<BGAutomaticApplication>(RendererOf(owner)))
{
}

BGAutomaticMode::~BGAutomaticMode() = default;

// Stops at the first step that fails and returns false. The commands have to exist before the
// shortcuts and the script tables, which both take pointers to them.
bool BGAutomaticMode::Create(Mode* editModeToUse, Mode*, Control* parentControl, Control* insertAfter)
{
    if (!BrickMode::Initialize(parentControl, insertAfter))
        return false;
    if (!CreateCommands(editModeToUse))
        return false;
    AddShortcuts();
    if (!LoadTextures() || !CreateOverlay())
        return false;
    if (!PublishToScripts())
        return false;
    Refusal refusal;
    return BindScriptObject("bgAutomaticMode", refusal);
}

bool BGAutomaticMode::CreateCommands(Mode* editModeToUse)
{
    editMode = editModeToUse;
    editModeCommand = Make<ModeNavigationCommand>(editModeToUse);
    nextStepCommand = Make<NextStepBICommand>(this);
    nextPartCommand = Make<NextPartBICommand>(this, true);
    prevStepCommand = Make<PrevStepBICommand>(this);
    prevPartCommand = Make<PrevPartBICommand>(this, true);
    replayPartCommand = Make<ReplayPartBICommand>(this);
    screenShotCommand = Make<BGScreenShotCommand>(GetSceneControl(), this);
    generateCommand = Make<GenerateBuildingGuideCommand>(GetSceneControl());
    htmlCommand = Make<HTMLBICommand>(GetSceneControl(), GetManager(), GetSceneManager(), this, GetWindow());
    return true;
}

void BGAutomaticMode::AddShortcuts()
{
    ControlManagerWindowObserver* shortcuts = GetShortcutObserver();
    // Without an observer the mode simply has no keys; creation carries on.
    if (!shortcuts)
        return;
    shortcuts->AddKeyboardShortCut(prevPartCommand.Get(), kLeftArrowKey, 0);
    shortcuts->AddKeyboardShortCut(nextPartCommand.Get(), kRightArrowKey, 0);
    shortcuts->AddKeyboardShortCut(prevStepCommand.Get(), kPageUpKey, 0);
    shortcuts->AddKeyboardShortCut(nextStepCommand.Get(), kPageDownKey, 0);
    shortcuts->AddKeyboardShortCut(replayPartCommand.Get(), kSpaceKey, 0);
}

bool BGAutomaticMode::LoadTextures()
{
    Render* render = RendererOf(GetManager());
    guideTexture = KIVControlMaking::LoadTexture(String(kGuideSheet), render);
    skinTexture = KIVControlMaking::LoadTexture(String(kSkinSheet), render);
    // Both sheets are required, so one failed load makes Create fail.
    return guideTexture && skinTexture;
}

bool BGAutomaticMode::PublishToScripts()
{
    LuaPlus::LuaState* scriptState = ScriptState();
    if (!scriptState)
        return false;
    LuaPlus::LuaObject kiv = GuideTable(scriptState->GetGlobals(), "KIV");
    LuaPlus::LuaObject commands = GuideTable(GuideTable(kiv, "commands"), "bgAutomaticMode");
    // The names are the keys that scripts use under KIV.commands.bgAutomaticMode. The edit-mode
    // and generate commands are not among them.
    const std::pair<const char*, Command*> published[] = {
        {"html", htmlCommand.Get()},
        {"nextStep", nextStepCommand.Get()}, {"nextPart", nextPartCommand.Get()},
        {"prevStep", prevStepCommand.Get()}, {"prevPart", prevPartCommand.Get()},
        {"replayPart", replayPartCommand.Get()}, {"screenShot", screenShotCommand.Get()},
    };
    for (const auto& [name, command] : published)
        commands.SetObject(name, LuaCommandAdapter::GetLuaObject(scriptState, command));
    LuaPlus::LuaObject controls = GuideTable(GuideTable(kiv, "controls"), "bgAutomaticMode");
    controls.SetObject("slider", LuaControl::CreateLuaObjectForControl(scriptState, slider.Get()));
    return true;
}

// More than a query: when the model has no instruction yet, this runs the generate command and
// lets the mode be entered only if a guide came out of it.
bool BGAutomaticMode::CanEnter()
{
    BI* instruction = InstructionOf(GetSceneControl());
    if (instruction && instruction->HasInstruction())
        return true;
    // Refreshes the enabled flag first, so the test below does not read a stale one.
    generateCommand->UpdateCommandEnable();
    if (!generateCommand->GetEnable())
        return false;
    generateCommand->Do();
    return generateCommand->WasGenerated();
}

// Switches the view to presentation, then generates and displays the guide. The application must
// be initialized with the scene and given its program before GenerateAll, and the counter, slider
// and commands are refreshed only after generation, since they read the step numbers from the
// application.
void BGAutomaticMode::Enter()
{
    BrickConnectSceneControl* view = GetSceneControl();
    view->SetPresentationMode(true);
    // The guide draws the bricks it has placed so far itself.
    view->SetShowBricks(false);
    BI* instruction = InstructionOf(view);
    // The storage is null when the view has no instruction. Observing starts on the next line, so
    // changes made during this call are not reported to the mode.
    application->Initialize(view->GetScene(), instruction ? instruction->GetStorage().Get() : nullptr);
    BGAutomaticApplicationObserver::Connect(application.Get());
    BrickMode::Enter();
    nextPartCommand->SetFlag(true);
    prevPartCommand->SetFlag(true);
    view->SetShowGrid(false);
    ResetGuideDisplay();
    view->SetBufferClearColor(kGuideBackground);
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    // Both the default and the current tool are set to the none tool, so falling back to the
    // default does not bring an editing tool into the guide.
    sceneManager->SetDefaultTool(BrickModeGlobalObject::GetNoneTool());
    sceneManager->SetCurrentTool(BrickModeGlobalObject::GetNoneTool());
    application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    ObserveSlider(true);
    if (ApplicationServices* services = ApplicationServices::Get())
    {
        // While the guide is shown, the application's edit command leads back to the edit mode,
        // and its command for the current mode generates the guide.
        services->SetEditCommand(editModeCommand.Get());
        services->SetCurrentModeCommand(generateCommand.Get());
    }
    StartObserving();
    ShowGuideDisplay(true);
    application->GenerateAll();
    application->NotifyChanged(true);
    // Brings the step counter, the commands and the slider in line with the steps just generated.
    OnStepsUpdated();
    UpdateStepPartsPicture();
    StoreInstruction();
    UpdateCommands();
    application->MarkGeneratorLevel();
}

void BGAutomaticMode::Exit()
{
    // Disconnected first, so nothing the application reports during the teardown reaches this
    // mode.
    BGAutomaticApplicationObserver::Disconnect();
    BrickMode::Exit();
    BrickConnectSceneControl* view = GetSceneControl();
    view->SetBufferClearColor(kEditBackground);
    ResetGuideDisplay();
    ShowGuideDisplay(false);
    // Saves the application's guide into the model before Reset runs at the end.
    StoreInstructionInModel();
    StopObserving();
    ObserveSlider(false);
    // Undoes the two view settings made at the start of Enter.
    view->SetPresentationMode(false);
    view->SetShowBricks(true);
    Reset();
}

void BGAutomaticMode::StoreInstructionInModel()
{
    // Fills a fresh storage and swaps it in whole, so nothing of the previous one is mixed in.
    // Without an instruction on the view it is dropped.
    const RefPointer<BIStorage> storage = Make<BIStorage>();
    application->SaveToStorage(*storage);
    if (BI* instruction = InstructionOf(GetSceneControl()))
        instruction->SetStorage(storage);
}

void BGAutomaticMode::FinalRelease()
{
    // A mode released while it is current leaves properly first, which also stores its guide. The
    // ObserveSlider call below then finds the slider already disconnected and does nothing.
    if (IsCurrent())
        Exit();
    BGAutomaticApplicationObserver::Disconnect();
    ObserveSlider(false);
    BGMode::FinalRelease();
}

// Connects or disconnects only on a real change, tracked by observingSlider, so repeated calls
// cannot connect twice. Without a slider it does nothing.
void BGAutomaticMode::ObserveSlider(bool observe)
{
    if (!slider || observe == observingSlider)
        return;
    if (observe)
        SliderControlObserver::Connect(slider.Get());
    else
        SliderControlObserver::Disconnect(slider.Get());
    observingSlider = observe;
}

bool BGAutomaticMode::NextPart(bool enterSubsteps)
{
    // Recorded before the base class moves, so code that runs during the move already sees which
    // kind it is. The other three navigation methods do the same.
    lastNavigation = kNextPartNavigation;
    return BGMode::NextPart(enterSubsteps);
}

bool BGAutomaticMode::PreviousPart(bool enterSubsteps)
{
    lastNavigation = kPreviousPartNavigation;
    return BGMode::PreviousPart(enterSubsteps);
}

bool BGAutomaticMode::NextStep(bool unused, bool animate, BasicArray<BIBrick*>& bricksOut, bool applyCamera)
{
    lastNavigation = kNextStepNavigation;
    return BGMode::NextStep(unused, animate, bricksOut, applyCamera);
}

bool BGAutomaticMode::PreviousStep(bool unused, bool animate)
{
    lastNavigation = kPreviousStepNavigation;
    return BGMode::PreviousStep(unused, animate);
}

BGApplication* BGAutomaticMode::GetApplication()
{
    return application.Get();
}

void BGAutomaticMode::UpdateCommands()
{
    Command* const commands[] = {nextStepCommand.Get(), nextPartCommand.Get(), prevStepCommand.Get(),
                                 prevPartCommand.Get(), replayPartCommand.Get()};
    for (Command* command : commands)
    {
        // Tolerates commands that have not been created yet.
        if (command)
            command->UpdateCommandEnable();
    }
}

Command* BGAutomaticMode::GetNextStepCommand() const { return nextStepCommand.Get(); }
Command* BGAutomaticMode::GetNextPartCommand() const { return nextPartCommand.Get(); }
Command* BGAutomaticMode::GetPrevStepCommand() const { return prevStepCommand.Get(); }
Command* BGAutomaticMode::GetPrevPartCommand() const { return prevPartCommand.Get(); }
Command* BGAutomaticMode::GetReplayPartCommand() const { return replayPartCommand.Get(); }

void BGAutomaticMode::OnSceneChanged()
{
    // A changed scene may alter the steps, so everything that displays them is refreshed.
    OnStepsUpdated();
}

void BGAutomaticMode::OnValueChanged(SliderControl*, float newValue, float oldValue)
{
    application->UpdateCurrentStepNumber();
    // A step that cannot be taken ends the walk: the slider may ask for a step that is not there.
    if (newValue > oldValue)
    {
        // NextStep needs a list to hand bricks back in; its contents are not used here.
        BasicArray<BIBrick*> scratch;
        while (newValue > static_cast<float>(application->GetCurrentStepNumber()))
        {
            if (!NextStep(true, false, scratch, false))
                break;
        }
        return;
    }
    while (static_cast<float>(application->GetCurrentStepNumber()) > newValue)
    {
        if (!PreviousStep(true, false))
            break;
    }
}

void BGAutomaticMode::OnStepsUpdated()
{
    application->UpdateCurrentStepNumber();
    const u32 current = application->GetCurrentStepNumber();
    const u32 total = application->GetStepCount();
    SetStepCounter(current, total);
    UpdateCommands();
    // An empty list clears the selection in the view.
    if (BrickConnectSceneControl* view = GetSceneControl())
        view->SetSelection(BasicArray<RefPointer<Part>>());
    if (!slider)
        return;
    // The slider is detached while its range and value are set, because a change reported from
    // there would reach OnValueChanged and walk the guide. Afterwards the earlier state returns,
    // so a slider that was not observed stays that way.
    const bool observed = observingSlider;
    ObserveSlider(false);
    slider->SetRange(0.0f, static_cast<float>(total), 1.0f, static_cast<float>(current));
    if (total != 0)
        slider->SetEnable(true);
    ObserveSlider(observed);
}

void BGAutomaticMode::OnPositionChanged(bool)
{
    UpdateStepPartsPicture();
    UpdatePreview();
}

} // namespace VARO
