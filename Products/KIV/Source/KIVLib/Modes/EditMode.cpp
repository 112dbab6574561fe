/*
 * Builds and runs the mode in which the user edits a model. Initialize makes the controls, the
 * tools and the commands, publishes them in the script tables under "KIV", and then binds the
 * scripts' own "editMode" object and places its palette panel. Enter and Exit bring the mode's
 * tool, camera and side controls to the shared view and take them away again. Changes of palette,
 * brand or chosen material arrive through observer callbacks, which refill the brick palette, the
 * colour grids and the filter pop-up.
 */
#include "KIVLib/Modes/EditMode.h"

#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/Preferences.h"
#include "Base/Refusal.h"
#include "Base/TimeSampler.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/InfoBoxControl.h"
#include "KIVLib/Commands/CreateTestModelCommand.h"
#include "KIVLib/Commands/CutCommand.h"
#include "KIVLib/Commands/DeleteCommand.h"
#include "KIVLib/Commands/DocumentCommands.h"
#include "KIVLib/Commands/ExportBOMCommand.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Commands/GroupToBrickGroupCommand.h"
#include "KIVLib/Commands/GroupToLibraryCommand.h"
#include "KIVLib/Commands/GroupTreeViewControl.h"
#include "KIVLib/Commands/InvertSelectionCommand.h"
#include "KIVLib/Commands/MaingroupsFoldingCommand.h"
#include "KIVLib/Commands/PasteCommand.h"
#include "KIVLib/Commands/SavePalettesCommand.h"
#include "KIVLib/Commands/SelectAllCommand.h"
#include "KIVLib/Commands/SetPreferenceCommand.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/BricksClipBoard.h"
#include "KIVLib/Core/CompositeBrickFilter.h"
#include "KIVLib/Core/KIVErrorHandler.h"
#include "KIVLib/Core/MaterialBrickFilter.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/EditModeUndoSource.h"
#include "KIVLib/Modes/HideMaterialsCommand.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Modes/PickupBricksObserver.h"
#include "KIVLib/Modes/RemoveMaterialFilterCommand.h"
#include "KIVLib/Modes/SelectActiveSelectionToolCommand.h"
#include "KIVLib/Modes/SelectNextSelectionToolCommand.h"
#include "KIVLib/Modes/SetBrandCommand.h"
#include "KIVLib/Modes/SetHalvardToolCommand.h"
#include "KIVLib/Modes/SetToolCommand.h"
#include "KIVLib/Modes/ShowStartHelpCommand.h"
#include "KIVLib/Modes/ToggleDoCanConnectPhysicsTestCommand.h"
#include "KIVLib/Modes/ToolChoiceDuringPull.h"
#include "KIVLib/Palettes/BoxFilterControl.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/FilterControl.h"
#include "KIVLib/Palettes/MaterialGridControl.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "KIVLib/Palettes/RecentModelsControl.h"
#include "KIVLib/Palettes/TemplateSelectorControl.h"
#include "KIVLib/Palettes/ToolboxMaterialItemControl.h"
#include "KIVLib/Tools/ClickPullTool.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "KIVLib/Tools/CloneTool.h"
#include "KIVLib/Tools/ConnectedSelectionTool.h"
#include "KIVLib/Tools/DecorationTool.h"
#include "KIVLib/Tools/DeleteTool.h"
#include "KIVLib/Tools/HideTool.h"
#include "KIVLib/Tools/HingeAlignTool.h"
#include "KIVLib/Tools/HingeTool.h"
#include "KIVLib/Tools/LuaHingeTool.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Tools/MaterialTool.h"
#include "KIVLib/Tools/MoveTool.h"
#include "KIVLib/Tools/SameColorAndDesignSelectionTool.h"
#include "KIVLib/Tools/SameColorSelectionTool.h"
#include "KIVLib/Tools/SameShapeSelectionTool.h"
#include "KIVLib/Tools/SelectionTool.h"
#include "KIVLib/Tools/SingleSelectionTool.h"
#include "KIVLib/Tools/StringPullTool.h"
#include "KIVLib/Tools/SurfaceColorPickerTool.h"
#include "KIVLib/Tools/SurfacePaintBucketTool.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Render/OpenGLRender/Camera.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaMatrixLayoutControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/AnimateShowHideControlCommand.h"
#include "UI/KIVPaneContainerControl.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr u32 kStyleVisibleEnabledActive =
    Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
constexpr u32 kOpenHandCursor = 100;
constexpr u16 kEditModeSetUpFailed = 10;
constexpr float kFilterItemMinimumWidth = 160.0f;
// Sizes the per-brand lists in UpdateFilterItems, so bags with brand numbers 0 to 2 have a place
// there.
constexpr u32 kBrandCount = 3;
// Handed to the material grid for brands other than Brontel, which gets 0 instead.
constexpr unsigned kMaterialGridSpacer = 60;

// One sampler, made at the first rebuild, times every later one too.
TimeSampler& PaletteRebuildSampler()
{
    static TimeSampler sampler(String("EditMode::UpdateBrickPaletteControl: SetBricks()"), true);
    return sampler;
}

// An existing table is returned as it is, so entries that other code stored in it survive; a new
// one is created only when the name holds no table yet.
LuaPlus::LuaObject EditModeTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

struct NamedCommand
{
    const char* name;
    RefPointer<Command> command;
};

// A command that could not be made (its tool is missing) is left out.
void StoreEditCommand(LuaPlus::LuaState* scriptState, LuaPlus::LuaObject& table, const char* name,
                      const RefPointer<Command>& command)
{
    if (command)
        table.SetObject(name, LuaCommandAdapter::GetLuaObject(scriptState, command.Get()));
}

// A control that does not exist is left out of the table, so a script finds nil under its name.
void StoreControl(LuaPlus::LuaState* scriptState, LuaPlus::LuaObject& table, const char* name,
                  Control* control)
{
    if (control)
        table.SetObject(name, LuaControl::CreateLuaObjectForControl(scriptState, control));
}

// Reported into the error log: the start-up's own report tells the user.
void ReportSetUpProblem(const char* text)
{
    ReportError(MakeErrorCode(errSeverityError, errTypeInternal, KIVErrorHandler::kApplicationFacility,
                              kEditModeSetUpFailed),
                String(text));
}

// Without a preferences object the text stays empty, and PublishDeveloperCommands then skips the
// endpoint it asked about.
String ReadPreference(const char* key)
{
    String value;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences)
        preferences->GetPreference(String(key), value);
    return value;
}

bool IsDeveloperMode()
{
    bool developer = false;
    // Text that cannot be read as a boolean counts as off, whatever FromString left in the flag.
    return FromString(developer, ReadPreference("DeveloperMode")) && developer;
}

// The developer's service-endpoint switches: no host is built in, each reads its own
// preference and is offered only while that names a host.
struct EndpointSwitch
{
    const char* commandName;
    const char* hostPreference;
};

constexpr EndpointSwitch kEndpointSwitches[] = {
    {"changeServerToQUMBAR-SRV", "DeveloperServiceHostInternal"},
    {"changeServerTo3rdParty", "DeveloperServiceHostThirdParty"},
    {"changeServerToVAROcom", "DeveloperServiceHostPublic"},
    {"changeServerToWebDev", "DeveloperServiceHostWebDev"},
    {"changeServerToWebQA", "DeveloperServiceHostWebQA"},
};

// Begins with a slash because it is appended directly to the host text from the preference.
constexpr const char* kInitialiseServicePath = "/service/integration.asmx/initialiseFabrikor";

} // namespace

// Only the clipboard is made here, one for cut, copy and paste together. Everything that can fail
// waits for Initialize, which can report it.
EditMode::EditMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : BrickMode(owner, ownerWindow, view), clipBoard(Make<BricksClipBoard>())
{
}

EditMode::~EditMode() = default;

// The order of the steps matters. The click-and-stick tool and the pick-up observer come first
// because the controls and tools are built on them, the tools come before the swatch that is
// attached to two of them, and publishing follows when all of these exist. The first failure ends
// the set-up with false and leaves the members made so far in place.
bool EditMode::Initialize(Mode*, Mode*, Control* parentControl, Control* insertAfter)
{
    if (!BrickMode::Initialize(parentControl, insertAfter))
        return false;
    // The tools and textures need the render, which is reached through a RenderControlManager;
    // with another kind of manager the cast gives null and the set-up fails below.
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    Render* render = renderManager ? renderManager->GetRender() : nullptr;
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* scriptState = scripts ? scripts->GetLuaState() : nullptr;
    if (!render || !sceneManager || !scriptState)
        return false;
    clickStickTool = Make<ClickStickTool>(sceneManager);
    if (!clickStickTool->Initialize(render))
        return false;
    groupBricksCommand = Make<GroupToBrickGroupCommand>(GetSceneControl());
    groupToLibraryCommand = Make<GroupToLibraryCommand>(GetSceneControl());
    pickupObserver = Make<PickupBricksObserver>(sceneManager, GetSceneControl(), clickStickTool.Get());
    ownedObjects.Append(RefPointer<Object>(pickupObserver.Get()));
    toolChoiceDuringPull = Make<ToolChoiceDuringPull>(sceneManager);
    if (!CreateControls(render) || !CreateTools(render) || !CreateToolboxSwatch() || !CreateMaterialGrid())
        return false;
    // Has to exist before PublishToScripts stores it in the command table; Enter later hands the
    // same command to the application.
    generateBuildingGuideCommand = Make<GenerateBuildingGuideCommand>(GetSceneControl());
    KIVApplicationObserver::Connect(ApplicationServices::Get());
    if (!PublishToScripts(scriptState) || !BindScriptObjectReported() || !PlaceSidePanel(scriptState))
        return false;
    // Connected last, because the callbacks fill the palette control and the colour grids and call
    // a method of the script's "editMode.palette", all of which the steps above set up. A view
    // without a palette is accepted.
    if (BrickPalette* palette = GetSceneControl()->GetBrickPalette())
        BrickPaletteObserver::Connect(palette);
    return true;
}

// The brick palette control has to come first, as the filter control is built on it.
bool EditMode::CreateControls(Render* render)
{
    if (!CreatePaletteControls(render))
        return false;
    // Made without a control to slide; PlaceSidePanel supplies the script's palette panel once the
    // scripts are bound.
    animateShowHidePaletteCommand = Make<AnimateShowHideControlCommand>();
    filterControl = Make<FilterControl>(GetManager(), brickPaletteControl.Get());
    if (!filterControl->CreateSkin(GetManager()->GetBackground(), nullptr))
        return false;
    filterControl->SetHittable(true);
    filterControl->SetEnable(true);
    filterControl->SetTransparent(true);
    filterControl->SetActive(true);
    // Fills the pop-up for the current brand; OnBrandChanged repeats this for each new one.
    UpdateFilterItems();
    RefPointer<RecentModelsControl> recent = Make<RecentModelsControl>(GetManager(), GetSceneControl());
    if (!recent->Create())
        return false;
    recentModelsControl = recent;
    RefPointer<TemplateSelectorControl> templates = Make<TemplateSelectorControl>(
        GetManager(), GetSceneManager(), GetSceneControl()->GetBrickPalette(), nullptr, kOpenHandCursor);
    // The same observer listens to the brick palette, so picking up a template and picking up a
    // brick end in the same place.
    pickupObserver->ListenTo(templates.Get());
    templatePaletteControl = templates.Get();
    RefPointer<GroupTreeViewControl> groupTree = Make<GroupTreeViewControl>(GetManager(), GetSceneManager());
    if (!groupTree->OnCreate())
        return false;
    groupTreeViewControl = groupTree.Get();
    return CreateInfoControls();
}

bool EditMode::CreatePaletteControls(Render* render)
{
    RefPointer<PaletteMaterialControl> materials = Make<PaletteMaterialControl>(GetManager(), GetSceneManager(), 10, 8);
    if (!materials->CreateSkin(GetManager()->GetBackground(), nullptr))
        return false;
    paletteMaterialControl = materials.Get();
    // The sheet stays in a member because CreateFilterItem takes its images from it each time the
    // filter pop-up is rebuilt.
    editScreenTexture = KIVControlMaking::LoadTexture(String(kEditScreenSheet), render);
    if (!editScreenTexture)
        return false;
    brickPaletteControl = Make<BrickPaletteControl>(GetManager(), GetSceneManager(), materials.Get(),
                                                    editScreenTexture.Get(), true);
    if (!brickPaletteControl->Initialize(Vector2(64.0f, 64.0f)))
        return false;
    pickupObserver->ListenTo(brickPaletteControl.Get());
    return true;
}

bool EditMode::CreateInfoControls()
{
    // The container's parent is the shared control, which is null until
    // BrickModeGlobalObject::Create has run, so that call has to come before this mode is
    // initialised.
    infoControlContainer = Make<RenderControl>(GetManager());
    if (!infoControlContainer->OnCreate() ||
        !infoControlContainer->Create(BrickModeGlobalObject::GetSharedControl(), nullptr,
                                      kStyleVisibleEnabledActive, Rect(), 0, true))
        return false;
    infoControl = Make<InfoBoxControl>(GetManager(), GetSceneManager()->GetBrickDatabase());
    // The first Create is InfoBoxControl's own and takes the view; the second, named with its base
    // class, puts the control into the container. It is skipped when the first one fails.
    return infoControl->Create(GetSceneControl()) &&
           infoControl->Control::Create(infoControlContainer.Get(), nullptr, kStyleVisibleEnabledActive,
                                        Rect(), 0, true);
}

// The order of the calls counts: the selection tools must take the first places in the list,
// because PublishCommands pairs tools[index] with selectionToolCommands[index].
void EditMode::AddTool(const char* name, BrickConnectSceneControlTool* tool)
{
    tools.Append(NamedTool{name, RefPointer<BrickConnectSceneControlTool>(tool)});
}

// Compares the text of the names, not the pointers, and gives null for an unknown name.
// SetToolCommandFor turns that null into a command that is left out of the script table.
BrickConnectSceneControlTool* EditMode::FindTool(const char* name) const
{
    for (const NamedTool& entry : tools)
        if (String(entry.name) == String(name))
            return entry.tool.Get();
    return nullptr;
}

// In the order of "KIV.tools"; the click-and-stick tool exists already.
bool EditMode::CreateTools(Render* render)
{
    if (!CreateSelectionTools(render) || !CreateHingeTool() || !CreatePullTools(render))
        return false;
    if (!AddSelectionTool("cloneTool", Make<CloneTool>(clickStickTool.Get()), render) ||
        !CreatePaintTools(render) || !CreateHideAndMoveTools(render))
        return false;
    AddTool("clickStickTool", clickStickTool.Get());
    return true;
}

// The tool joins the list only after it has been initialised. Callers pass a temporary reference,
// so the list entry is what holds on to the tool afterwards, and a tool that fails is dropped.
bool EditMode::AddSelectionTool(const char* name, const RefPointer<SelectionTool>& tool, Render* render)
{
    if (!tool->Initialize(render, GetSceneManager()))
        return false;
    AddTool(name, tool.Get());
    return true;
}

bool EditMode::CreateSelectionTools(Render* render)
{
    ClickStickTool* clickStick = clickStickTool.Get();
    if (!AddSelectionTool("singleSelectionTool", Make<SingleSelectionTool>(clickStick), render) ||
        !AddSelectionTool("multipleSelectionTool", Make<SelectionTool>(clickStick, true, true), render) ||
        !AddSelectionTool("connectedSelectionTool", Make<ConnectedSelectionTool>(clickStick), render) ||
        !AddSelectionTool("sameColorSelectionTool", Make<SameColorSelectionTool>(clickStick), render) ||
        !AddSelectionTool("sameShapeSelectionTool", Make<SameShapeSelectionTool>(clickStick), render) ||
        !AddSelectionTool("sameColorAndShapeSelectionTool", Make<SameColorAndDesignSelectionTool>(clickStick),
                          render))
        return false;
    // Kept apart from the list because Enter makes it the default tool and ShowStartHelp switches
    // to it.
    singleSelectionTool = FindTool("singleSelectionTool");
    // At this point the list holds just the six selection tools, so the loop takes every entry. A
    // tool added before them would be treated as a selection tool as well.
    for (const NamedTool& entry : tools)
    {
        selectionTools.Append(entry.tool);
        selectionToolCommands.Append(Make<SetToolCommand>(GetSceneManager(), entry.tool.Get(), true));
    }
    return true;
}

bool EditMode::CreateHingeTool()
{
    RefPointer<HingeTool> hinge = Make<HingeTool>();
    if (!hinge->Initialize(GetManager(), GetSceneManager()))
        return false;
    AddTool("hingeTool", hinge.Get());
    return true;
}

// The hinge-align, string-pull and click-pull tools let the physics do the fiddly part.
bool EditMode::CreatePullTools(Render* render)
{
    const RefPointer<HingeAlignTool> hingeAlign = Make<HingeAlignTool>();
    const RefPointer<StringPullTool> stringPull = Make<StringPullTool>();
    const RefPointer<ClickPullTool> clickPull = Make<ClickPullTool>();
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    // All three are initialised before the first one is listed, so a failure leaves none of them
    // in the list.
    if (!hingeAlign->Initialize(render, sceneManager) || !stringPull->Initialize(render, sceneManager) ||
        !clickPull->Initialize(render, sceneManager))
        return false;
    AddTool("hingeAlignTool", hingeAlign.Get());
    AddTool("stringPullTool", stringPull.Get());
    AddTool("clickPullTool", clickPull.Get());
    return true;
}

bool EditMode::CreatePaintTools(Render* render)
{
    RefPointer<SurfaceColorPickerTool> picker = Make<SurfaceColorPickerTool>();
    RefPointer<SurfacePaintBucketTool> bucket = Make<SurfacePaintBucketTool>();
    if (!picker->Initialize(render, GetSceneManager()) || !bucket->Initialize(render, GetSceneManager()))
        return false;
    AddTool("colorPickerTool", picker.Get());
    AddTool("paintBucketTool", bucket.Get());
    if (!AddSelectionTool("deleteTool", Make<DeleteTool>(clickStickTool.Get()), render))
        return false;
    const RefPointer<CompositeBrickFilter> everyBrick = Make<CompositeBrickFilter>();
    RefPointer<MaterialTool> material = Make<MaterialTool>(false, everyBrick.Get());
    // The material tool works with the box filter of the brick palette, which is why the palette
    // controls have to be created before the tools.
    if (!material->Initialize(GetSceneControl(), GetManager(), GetSceneManager(),
                              brickPaletteControl->GetBoxFilter()))
        return false;
    AddTool("materialTool", material.Get());
    RefPointer<DecorationTool> decoration = Make<DecorationTool>();
    if (!decoration->Initialize(GetSceneControl(), GetManager(), GetSceneManager()))
        return false;
    AddTool("decorationTool", decoration.Get());
    return true;
}

bool EditMode::CreateHideAndMoveTools(Render* render)
{
    if (!AddSelectionTool("hideTool", Make<HideTool>(clickStickTool.Get()), render))
        return false;
    RefPointer<MoveTool> move = Make<MoveTool>(GetSceneManager());
    if (!move->Initialize(render, GetSceneManager()))
        return false;
    AddTool("moveTool", move.Get());
    return true;
}

// The paint tools' 24 by 24 swatch: made inside the view, then held loose so that the
// scripts place it in a toolbar.
bool EditMode::CreateToolboxSwatch()
{
    BrickConnectSceneControl* view = GetSceneControl();
    RefPointer<ToolboxMaterialItemControl> swatch = Make<ToolboxMaterialItemControl>(GetManager(), GetSceneManager()->GetBrickDatabase(), view);
    // Its colour grid opens over the whole screen, above the bars that float over the view.
    if (!swatch->Create(GetManager()->GetBackground(), view, nullptr))
        return false;
    swatch->SetParent(nullptr, nullptr);
    swatch->SetSize(Vector2(24.0f, 24.0f));
    // Clears this one flag and keeps the others, so that the size set above is not tied to the
    // image.
    swatch->SetInteractionFlags(swatch->GetInteractionFlags() & ~RenderControl::InteractionResizeToImage);
    // FindTool gives null for a missing tool and the cast passes null through, so a tool that is
    // absent or of another type simply gets no swatch.
    if (auto* picker = dynamic_cast<SurfaceColorPickerTool*>(FindTool("colorPickerTool")))
        picker->SetSwatch(swatch.Get());
    if (auto* bucket = dynamic_cast<SurfacePaintBucketTool*>(FindTool("paintBucketTool")))
        bucket->SetSwatch(swatch.Get());
    toolboxMaterialItemControl = swatch;
    return true;
}

bool EditMode::CreateMaterialGrid()
{
    materialGridControl = Make<MaterialGridControl>(GetManager(), GetSceneManager()->GetBrickDatabase());
    if (!materialGridControl->CreateSkin(GetManager()->GetBackground(), nullptr))
        return false;
    // From here on a choice in the grid arrives in OnMaterialSelected, until FinalRelease
    // disconnects it.
    MaterialGridControlObserver::Connect(materialGridControl.Get());
    return true;
}

// Runs before BindScriptObjectReported, so the tables are filled by the time the scripts' own
// object is bound.
bool EditMode::PublishToScripts(LuaPlus::LuaState* scriptState)
{
    PublishTools(scriptState);
    PublishControls(scriptState);
    PublishCommands(scriptState);
    return true;
}

void EditMode::PublishTools(LuaPlus::LuaState* scriptState)
{
    LuaPlus::LuaObject table = EditModeTable(EditModeTable(scriptState->GetGlobals(), "KIV"), "tools");
    for (const NamedTool& entry : tools)
    {
        // A hinge tool is published through its own script class and the others as plain LuaTool.
        // The choice follows the object's type, not its name in the list.
        if (auto* hinge = dynamic_cast<HingeTool*>(entry.tool.Get()))
            table.SetObject(entry.name, LuaHingeTool::GetLuaObject(scriptState, hinge));
        else
            table.SetObject(entry.name, LuaTool::GetLuaObject(scriptState, entry.tool.Get()));
    }
    StoreControl(scriptState, table, "materialItemControl", toolboxMaterialItemControl.Get());
}

void EditMode::PublishControls(LuaPlus::LuaState* scriptState)
{
    LuaPlus::LuaObject controls =
        EditModeTable(EditModeTable(EditModeTable(scriptState->GetGlobals(), "KIV"), "controls"), "editMode");
    StoreControl(scriptState, controls, "materialGridControl", materialGridControl.Get());
    // The grid pop-up belongs to the swatch, so the swatch is tested before it is asked for it.
    if (toolboxMaterialItemControl)
        StoreControl(scriptState, controls, "swatchGridControl", toolboxMaterialItemControl->GetGridPopUp());
    StoreControl(scriptState, controls, "filterControlBox", filterControl.Get());
    StoreControl(scriptState, controls, "groupTreeViewControl", groupTreeViewControl.Get());
    // The member holds the template palette as a plain control; the cast finds the matrix layout
    // that the script class needs, and gives null if the palette is missing.
    if (auto* templates = dynamic_cast<MatrixLayoutControl*>(templatePaletteControl.Get()))
        controls.SetObject("templatePaletteControl", LuaMatrixLayoutControl::CreateLuaObject(scriptState, templates));
    if (recentModelsControl)
        controls.SetObject("recentModelsControl",
                           LuaMatrixLayoutControl::CreateLuaObject(scriptState, recentModelsControl.Get()));
    StoreControl(scriptState, controls, "infoControlContainer", infoControlContainer.Get());
    StoreControl(scriptState, controls, "infoControl", infoControl.Get());
}

void EditMode::PublishCommands(LuaPlus::LuaState* scriptState)
{
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    BrickConnectSceneControl* view = GetSceneControl();
    // Goes into a member as well as into the targets, so that it lives on after this function.
    undoSource = Make<EditModeUndoSource>(view);
    DocumentCommandTargets targets;
    targets.manager = sceneManager;
    targets.view = view;
    // The local reference keeps the command alive until RegisterDocumentCommands has taken it up.
    const RefPointer<Command> startHelp = Make<ShowStartHelpCommand>(this);
    targets.startHelp = startHelp.Get();
    targets.importTool = clickStickTool.Get();
    targets.undoSource = undoSource.Get();
    RegisterDocumentCommands(scriptState, targets);

    LuaPlus::LuaObject commands =
        EditModeTable(EditModeTable(EditModeTable(scriptState->GetGlobals(), "KIV"), "commands"), "editMode");
    ClickStickTool* clickStick = clickStickTool.Get();
    BrickPaletteControl* palette = brickPaletteControl.Get();
    // Null commands are allowed in this list: SetToolCommandFor gives null for an unknown tool,
    // and StoreEditCommand leaves that name out. Cut and copy are the same command class, told
    // apart by the last argument, and they share one clipboard with paste. Some commands, such as
    // groupBricks, are members made earlier, so the scripts get the very objects this mode also
    // uses.
    const NamedCommand published[] = {
        {"exportBOM", Make<ExportBOMCommand>(view)},
        {"cut", Make<CutCommand>(view, clipBoard.Get(), true)},
        {"copy", Make<CutCommand>(view, clipBoard.Get(), false)},
        {"paste", Make<PasteCommand>(sceneManager, clickStick, clipBoard.Get())},
        {"delete", Make<DeleteCommand>(view)},
        {"selectAll", Make<SelectAllCommand>(view)},
        {"groupBricks", groupBricksCommand},
        {"groupToLibrary", groupToLibraryCommand},
        {"selectActiveSelectionTool", Make<SelectActiveSelectionToolCommand>(sceneManager, selectionTools)},
        {"selectNextSelectionTool", Make<SelectNextSelectionToolCommand>(sceneManager, selectionTools)},
        {"cloneTool", SetToolCommandFor("cloneTool")},
        {"hingeTool", SetToolCommandFor("hingeTool")},
        {"hingeAlignTool", SetToolCommandFor("hingeAlignTool")},
        {"clickPullTool", SetToolCommandFor("clickPullTool")},
        {"materialTool",
         Make<SetHalvardToolCommand>(sceneManager, FindTool("materialTool"), FindTool("paintBucketTool"))},
        {"hideTool", SetToolCommandFor("hideTool")},
        {"moveTool", SetToolCommandFor("moveTool")},
        {"deleteTool", SetToolCommandFor("deleteTool")},
        {"generateBuildingGuide", generateBuildingGuideCommand},
        {"setkivBrand", Make<SetBrandCommand>(KIVBrand)},
        {"setQuorvikBrand", Make<SetBrandCommand>(QuorvikBrand)},
        {"setBrontelBrand", Make<SetBrandCommand>(BrontelBrand)},
        {"animateShowHidePalette", animateShowHidePaletteCommand},
        {"collapseMaingroupsCommand", Make<CollapseMaingroupsCommand>(palette)},
        {"expandMaingroupsCommand", Make<ExpandMaingroupsCommand>(palette)},
        {"removeMaterialFilterCommand", Make<RemoveMaterialFilterCommand>(this)},
        {"hideMaterialsCommand", Make<HideMaterialsCommand>(this)},
        {"invertSelection", Make<InvertSelectionCommand>(view)},
        {"createTestModelAllBricks", Make<CreateTestModelCommand>(view, palette, false)},
        {"createTestModelFilteredBricks", Make<CreateTestModelCommand>(view, palette, true)},
        {"savePalettes", Make<SavePalettesCommand>(palette)},
        {"toggleDoCanConnectPhysicsTest", Make<ToggleDoCanConnectPhysicsTestCommand>(view)},
    };
    for (const NamedCommand& entry : published)
        StoreEditCommand(scriptState, commands, entry.name, entry.command);
    // The selection tools were listed first, so the same index fits all three arrays: index 1
    // stores the second command under "multipleSelectionTool". The tool and its command thus have
    // the same name in their two tables.
    for (u32 index = 0; index < selectionTools.GetSize(); ++index)
        StoreEditCommand(scriptState, commands, tools[index].name, selectionToolCommands[index]);
    PublishDeveloperCommands(scriptState, commands);
}

// Looks the tool up when the command is made, so CreateTools has to run first.
RefPointer<Command> EditMode::SetToolCommandFor(const char* toolName)
{
    BrickConnectSceneControlTool* tool = FindTool(toolName);
    return tool ? Make<SetToolCommand>(GetSceneManager(), tool, true) : nullptr;
}

void EditMode::PublishDeveloperCommands(LuaPlus::LuaState* scriptState, LuaPlus::LuaObject& table)
{
    if (!IsDeveloperMode())
        return;
    for (const EndpointSwitch& endpoint : kEndpointSwitches)
    {
        const String host = ReadPreference(endpoint.hostPreference);
        // An endpoint without a host gets no command at all, rather than one that would store the
        // bare path.
        if (host.IsEmpty())
            continue;
        String address = host;
        address.Append(kInitialiseServicePath);
        // The finished address is fixed in the command here, so a host preference changed later
        // takes effect only when the commands are published again.
        StoreEditCommand(scriptState, table, endpoint.commandName,
                         Make<SetPreferenceCommand>(String("initialiseFabrikorURL"), address));
    }
}

// Turns the binder's reason for refusing into a log entry; the false result then ends Initialize.
bool EditMode::BindScriptObjectReported()
{
    Refusal refusal;
    if (BindScriptObject("editMode", refusal))
        return true;
    ReportSetUpProblem(refusal.GetReasonUTF8());
    return false;
}

// The script's palette panel is the side control; the pane container with its tab and
// the slide command are built around it.
bool EditMode::PlaceSidePanel(LuaPlus::LuaState* scriptState)
{
    // The panel is defined by the scripts, so this works only after they have been bound. A
    // missing or unsuitable value gives null and is reported below.
    Control* palette =
        LuaControl::ControlOfValue(LuaLookup(scriptState->GetGlobals(), String("editMode.palette")));
    if (!palette)
    {
        ReportSetUpProblem("The interface scripts define no control \"editMode.palette\".");
        return false;
    }
    SetSideControl(palette);
    // The command gets its control before the pane container receives the command.
    animateShowHidePaletteCommand->SetControl(palette);
    paneContainer = Make<KIVPaneContainerControl>(GetManager(), palette, true);
    if (!paneContainer->Create(BrickModeGlobalObject::GetSharedControl(), false,
                               animateShowHidePaletteCommand.Get()))
        return false;
    paneContainer->SetAnchor(Control::AxisHorizontal, 1, 1, 0.0f, nullptr);
    paneContainer->SetAxisMarginAnchors(Control::AxisVertical, 0.0f, 0.0f, nullptr);
    // Ties the container of the info box to the pane container, so that it follows the palette
    // panel. This cannot be done in CreateInfoControls, because the pane container does not exist
    // yet at that point.
    infoControlContainer->SetAxisAnchors(Control::AxisHorizontal, 0.0f, 0.0f, 1.0f, -8.0f, 0.0f,
                                         paneContainer.Get(), 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, nullptr);
    return true;
}

// The const_cast is there for the lookup, which takes a plain pointer; the mode itself is not
// changed. Without a binding the result is an empty LuaObject.
LuaPlus::LuaObject EditMode::GetScriptObject() const
{
    const RefPointer<LuaControl> binding = LuaControl::FindForControl(const_cast<EditMode*>(this));
    return binding ? GetLuaObject(binding.Get()) : LuaPlus::LuaObject();
}

void EditMode::CallScriptMethod(const char* name)
{
    CallLuaMethod(GetScriptObject(), name, false, 0);
}

void EditMode::Enter()
{
    // The palette and the brick count belong to this mode's screen, not to the other modes'.
    for (Control* own : {static_cast<Control*>(paneContainer.Get()), static_cast<Control*>(infoControlContainer.Get())})
    {
        if (own)
            own->SetVisible(true);
    }
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    BrickConnectSceneControl* view = GetSceneControl();
    // The default is set before the current tool, so the scene manager already knows this mode's
    // fallback when the tool changes.
    sceneManager->SetDefaultTool(singleSelectionTool.Get());
    // This is the tool that CanExit noted when the mode was last left.
    sceneManager->SetCurrentTool(restoreTool);
    // Connected only while the mode is current; Exit takes the connection away again.
    if (toolChoiceDuringPull)
        toolChoiceDuringPull->Connect(GetManager());
    view->SetShowGrid(true);
    view->SetWireDataFlag(true);
    // Before the first visit with a model there is no camera to restore: zero vectors
    // would look from nowhere and show nothing.
    if (cameraSaved && !view->Empty())
        view->SetCameraLookAt(cameraPosition, cameraTarget, cameraUp);
    if (ApplicationServices* application = ApplicationServices::Get())
    {
        // Exit resets this flag, so the two calls have to stay a pair.
        application->SetEditModeActive(true);
        application->SetCurrentModeCommand(generateBuildingGuideCommand.Get());
    }
    // The base class comes last, when the tool, the grid and the camera are in place; Exit also
    // leaves its base call to the end.
    BrickMode::Enter();
}

// Never refuses. It uses the question to note the tool for the next Enter, which has to happen
// here because Exit sets the current tool to null.
bool EditMode::CanExit()
{
    restoreTool = GetSceneManager()->GetCurrentTool();
    // The current tool names the tool to come back to, which need not be itself.
    if (restoreTool)
        restoreTool = restoreTool->GetRestoreTool();
    return true;
}

void EditMode::Exit()
{
    BrickConnectSceneControl* view = GetSceneControl();
    // Takes this mode's tool out of the scene manager first, before the selection and the hidden
    // bricks are reset.
    GetSceneManager()->SetCurrentTool(nullptr);
    if (toolChoiceDuringPull)
        toolChoiceDuringPull->Disconnect();
    if (ApplicationServices* application = ApplicationServices::Get())
        application->SetEditModeActive(false);
    // The view stays in use after this mode, so a selection or hidden bricks left behind would
    // carry over to the next one.
    view->ClearSelection();
    view->UnhideAll();
    // With an empty view the camera saved on an earlier visit is kept, and Enter can still return
    // to it once there is a model.
    if (!view->Empty())
    {
        // The three vectors are copied out because the view's camera can move on while another
        // mode is current.
        const Camera* camera = view->GetCamera();
        cameraPosition = camera->GetPosition();
        cameraTarget = camera->GetTarget();
        cameraUp = camera->GetUp();
        cameraSaved = true;
    }
    for (Control* own : {static_cast<Control*>(paneContainer.Get()), static_cast<Control*>(infoControlContainer.Get())})
    {
        if (own)
            own->SetVisible(false);
    }
    BrickMode::Exit();
}

void EditMode::FinalRelease()
{
    // A mode that is still current leaves properly first, while the tools, controls and observers
    // that Exit works with are still there.
    if (IsCurrent())
        Exit();
    // The observers are disconnected before anything is released, so no callback reaches a mode
    // that is half taken down.
    MaterialGridControlObserver::Disconnect();
    BrickPaletteObserver::Disconnect();
    KIVApplicationObserver::Disconnect();
    // Covers a mode that was not current; after the Exit above this is a second call.
    if (toolChoiceDuringPull)
        toolChoiceDuringPull->Disconnect();
    // The commands were made with pointers to the tools, so they go before the tool list.
    selectionToolCommands.Clear();
    tools.Clear();
    BrickMode::FinalRelease();
}

// The tool in use is replaced by plain selection before the script shows its help.
void EditMode::ShowStartHelp()
{
    GetSceneManager()->SetCurrentTool(singleSelectionTool.Get());
    CallScriptMethod("ShowStartHelp");
}

// Never refuses a model change, but takes the question as the moment to put the start help away.
bool EditMode::AllowModelChange()
{
    CallScriptMethod("HideStartHelp");
    return true;
}

// Handles the switch from the outside in: the tool is put down, the script learns the new brand,
// the old filters are cleared, and the filter pop-up is then built anew.
void EditMode::OnBrandChanged(KIVBrands)
{
    GetSceneManager()->SetCurrentTool(nullptr);
    const ApplicationServices* application = KIVApplicationObserver::GetSubject();
    // The script gets true only for Brontel; another brand, or no connected application, gives
    // false.
    CallLuaMethod(GetScriptObject(), "SetHalvardMode", false, 0,
                  application && application->IsBrontelBrand());
    // Cleared before the pop-up is rebuilt, so that a filter chosen for the old brand does not
    // stay in force behind the new items.
    if (brickPaletteControl)
        brickPaletteControl->ClearFilters();
    UpdateFilterItems();
}

// This and the three callbacks after it answer alike with a full rebuild, so none of them looks at
// which bag or brick changed. Each added brick therefore costs a whole rebuild.
void EditMode::OnConnect(BrickPalette*)
{
    UpdateBrickPaletteControl();
}

void EditMode::OnBagAdded(const BrickPalette::Bag*)
{
    UpdateBrickPaletteControl();
}

void EditMode::OnBrickAdded(const BrickPalette::Brick*)
{
    UpdateBrickPaletteControl();
}

void EditMode::OnPaletteChanged()
{
    UpdateBrickPaletteControl();
}

void EditMode::UpdateBrickPaletteControl()
{
    // The palette comes from the observer connection, so without one there is nothing to show and
    // the call does nothing.
    BrickPalette* palette = BrickPaletteObserver::GetSubject();
    if (!palette || !brickPaletteControl)
        return;
    // The sampler encloses SetBrickPalette alone; the script call and the colour grids are not
    // part of the measured time.
    PaletteRebuildSampler().Start();
    brickPaletteControl->SetBrickPalette(palette);
    PaletteRebuildSampler().Stop();
    // The script is told after the control has its new contents, so it can work with them. Without
    // a script manager this step is skipped and the grids below are still updated.
    if (const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get())
        CallLuaMethod(LuaLookup(scripts->GetLuaState()->GetGlobals(), String("editMode.palette")),
                      "UpdateBrickPaletteControl", false, 0);
    BrickDatabase* database = GetSceneManager()->GetBrickDatabase();
    if (!database)
        return;
    // The materials are looked up in the database, so without one the colour grids keep what they
    // had. Both grids below are filled from this one result and thus offer the same materials.
    const MaterialGrid& grid = palette->GetMaterialGrid(*database);
    const ApplicationServices* application = KIVApplicationObserver::GetSubject();
    const bool extendedBrand = application && application->IsBrontelBrand();
    // Brontel gets a spacer of 0 and the other brands 60; the swatch's own grid takes no spacer.
    if (materialGridControl)
        materialGridControl->SetMaterialGrid(grid, extendedBrand ? 0u : kMaterialGridSpacer);
    if (toolboxMaterialItemControl)
        toolboxMaterialItemControl->SetMaterialGrid(grid);
}

// A chosen material has two meanings. For Brontel it is set as the palette's material; for another
// brand, or without an application, it becomes a filter on the bricks shown.
void EditMode::OnMaterialSelected(u32 materialId)
{
    const ApplicationServices* application = KIVApplicationObserver::GetSubject();
    if (!brickPaletteControl)
        return;
    if (application && application->IsBrontelBrand())
    {
        brickPaletteControl->SetMaterial(materialId);
        return;
    }
    const RefPointer<MaterialBrickFilter> filter = Make<MaterialBrickFilter>(materialId);
    brickPaletteControl->SetFilter(filter.Get());
}

// Sorts the palette's bags by brand, makes one item for each bag that qualifies, and fits the
// control to the widest item. The whole-brand item of the current brand is selected on the way.
void EditMode::UpdateFilterItems()
{
    if (!filterControl)
        return;
    filterItems.Clear();
    // This size remains when there is no palette or no item; otherwise the last step replaces the
    // width.
    filterControl->SetSize(Vector2(500.0f, 250.0f));
    ApplicationServices* application = ApplicationServices::Get();
    BrickPalette* palette = application ? application->GetBrickPalette() : nullptr;
    if (!palette)
        return;
    // Per brand, the bag that stands for the whole brand first. The bags are those the palette
    // shows for the current brand: the palette may hear of a brand change after the edit mode.
    BasicArray<const BrickPalette::Bag*> byBrand[kBrandCount];
    for (const RefPointer<BrickPalette::Bag>& bag : palette->GetBags(application->GetBrandOrder()))
    {
        const BrickPalette::Bag* entry = bag.Get();
        // A bag of no known brand has no place in the pop-up, nor one without a name, which
        // holds bricks that came from no palette.
        if (entry->brand < 0 || entry->brand >= static_cast<s32>(kBrandCount) || entry->name.IsEmpty())
            continue;
        // The range check above keeps this index inside the array.
        BasicArray<const BrickPalette::Bag*>& list = byBrand[entry->brand];
        // Bags A, B and C of one brand, with B standing for the whole brand, end up as B, A, C.
        // The others keep the palette's order.
        if (entry->brandFilter)
            list.Insert(0, entry);
        else
            list.Append(entry);
    }
    float width = kFilterItemMinimumWidth;
    // The pop-up runs through the brands by number, 0 to 2, whatever order the palette gave the
    // bags in.
    for (u32 brand = 0; brand < kBrandCount; ++brand)
        for (const BrickPalette::Bag* bag : byBrand[brand])
        {
            const RefPointer<Control> item = CreateFilterItem(bag);
            // A bag whose item cannot be made is left out.
            if (!item)
                continue;
            width = std::max(width, item->GetSize().x);
            filterItems.Append(item);
            // Both tests are needed: the brand alone would match each single bag of the current
            // brand, and the flag alone would match the whole-brand bag of the other brands.
            if (static_cast<s32>(application->GetBrand()) == bag->brand && bag->brandFilter)
                filterControl->SelectFilterItem(item.Get());
        }
    if (filterItems.IsEmpty())
        return;
    filterControl->SetFilterItems(filterItems, Vector2(0.0f, 20.0f));
    // The width starts from a minimum of 160 and gets 40 added: items 150 and 210 wide give 250,
    // and items that are all narrower than 160 give 200.
    filterControl->SetSize(Vector2(width + 40.0f, filterControl->GetSize().y));
}

// Needs the screen sheet and the filter control, so both must exist before the first item is made.
// Gives null when the item cannot be created, and UpdateFilterItems then skips that bag.
RefPointer<Control> EditMode::CreateFilterItem(const BrickPalette::Bag* bag)
{
    RefPointer<BoxFilterControl> item = Make<BoxFilterControl>(GetManager(), bag);
    if (!item->Create(editScreenTexture.Get(), Vector3(3.0f, 3.0f, 3.0f), Vector3(3.0f, 3.0f, 3.0f),
                      filterControl.Get(), nullptr))
        return nullptr;
    // Eight looks share three places on the sheet: look 0 has its own, looks 1 to 3 use a second
    // one, and looks 4 to 7 use a third, which differs from the second by 18 in y.
    item->SetImageOffset(0, Vector2(256.0f, 190.0f));
    for (u32 look = 1; look <= 3; ++look)
        item->SetImageOffset(look, Vector2(360.0f, 205.0f));
    for (u32 look = 4; look <= 7; ++look)
        item->SetImageOffset(look, Vector2(360.0f, 223.0f));
    // The click sound is an extra; without the application the item is still returned and usable.
    if (ApplicationServices* application = ApplicationServices::Get())
        application->AddButtonClickSound(item.Get());
    // The returned reference is taken before the local one goes, so the item survives the end of
    // the function.
    return RefPointer<Control>(item.Get());
}

} // namespace VARO
