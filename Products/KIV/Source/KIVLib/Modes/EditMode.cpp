#include "KIVLib/Modes/EditMode.h"

#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/TimeSampler.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/InfoBoxControl.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVErrorHandler.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Application/LuaTool.h"
#include "KIVLib/Commands/CutCommand.h"
#include "KIVLib/Commands/DeleteCommand.h"
#include "KIVLib/Commands/DocumentCommands.h"
#include "KIVLib/Commands/GroupToBrickGroupCommand.h"
#include "KIVLib/Commands/InvertSelectionCommand.h"
#include "KIVLib/Commands/PasteCommand.h"
#include "KIVLib/Commands/SelectAllCommand.h"
#include "KIVLib/Commands/ShowStartHelpCommand.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/BricksClipBoard.h"
#include "KIVLib/Modes/EditModeUndoSource.h"
#include "KIVLib/Modes/HideMaterialsCommand.h"
#include "KIVLib/Application/LuaBrickMode.h"
#include "KIVLib/Modes/PickupBricksObserver.h"
#include "KIVLib/Modes/RemoveMaterialFilterCommand.h"
#include "KIVLib/Modes/SelectActiveSelectionToolCommand.h"
#include "KIVLib/Modes/SelectNextSelectionToolCommand.h"
#include "KIVLib/Modes/SetBrandCommand.h"
#include "KIVLib/Modes/SetToolCommand.h"
#include "KIVLib/Modes/ToggleDoCanConnectPhysicsTestCommand.h"
#include "KIVLib/Palettes/BoxFilterControl.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/FilterControl.h"
#include "KIVLib/Palettes/MaterialBrickFilter.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "KIVLib/Palettes/RecentModelsControl.h"
#include "KIVLib/Palettes/TemplateSelectorControl.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "KIVLib/Tools/SelectionTool.h"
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

constexpr u32 kStyleVisibleEnabledActive = Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
constexpr u32 kOpenHandCursor = 100;
constexpr u16 kEditModeSetUpFailed = 10;
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
constexpr float kFilterItemMinimumWidth = 160.0f;
constexpr u32 kBrandCount = 3;

TimeSampler& PaletteRebuildSampler()
{
    static TimeSampler sampler(String("EditMode::UpdateBrickPaletteControl: SetBricks()"), true);
    return sampler;
}

LuaPlus::LuaObject ChildTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

void StoreCommand(LuaPlus::LuaState* scriptState, LuaPlus::LuaObject& table, const char* name, Command* command)
{
    table.SetObject(name, LuaCommandAdapter::GetLuaObject(scriptState, command));
}

void StoreControl(LuaPlus::LuaState* scriptState, LuaPlus::LuaObject& table, const char* name, Control* control)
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

} // namespace

EditMode::EditMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : BrickMode(owner, ownerWindow, view), clipBoard(new BricksClipBoard())
{
}

EditMode::~EditMode() = default;

bool EditMode::Initialize(Mode*, Mode*, Control* parentControl, Control* insertAfter)
{
    if (!BrickMode::Initialize(parentControl, insertAfter))
        return false;
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    Render* render = renderManager ? renderManager->GetRender() : nullptr;
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* scriptState = scripts ? scripts->GetLuaState() : nullptr;
    if (!render || !sceneManager || !scriptState)
        return false;
    clickStickTool = new ClickStickTool(sceneManager);
    if (!clickStickTool->Initialize(render))
        return false;
    groupBricksCommand = new GroupToBrickGroupCommand(GetSceneControl());
    // The group-to-library command joins here with the library groups.
    pickupObserver = new PickupBricksObserver(sceneManager, GetSceneControl(), clickStickTool.Get());
    ownedObjects.Append(RefPointer<Object>(pickupObserver.Get()));
    if (!CreateControls(render) || !CreateTools(render))
        return false;
    // The building-guide command joins here with the building-guide modes.
    KIVApplicationObserver::Connect(KIVApplication::Get());
    if (!PublishToScripts(scriptState) || !BindScriptObject(scriptState) || !PlaceSidePanel(scriptState))
        return false;
    if (BrickPalette* palette = GetSceneControl()->GetBrickPalette())
        BrickPaletteObserver::Connect(palette);
    return true;
}

bool EditMode::CreateControls(Render* render)
{
    if (!CreatePaletteControls(render))
        return false;
    animateShowHidePaletteCommand = new AnimateShowHideControlCommand();
    // The paint tools' colour swatch and the colour grid join here with the colour tools.
    filterControl = new FilterControl(GetManager(), brickPaletteControl.Get());
    if (!filterControl->CreateSkin(GetManager()->GetBackground(), nullptr))
        return false;
    filterControl->SetHittable(true);
    filterControl->SetEnable(true);
    filterControl->SetTransparent(true);
    filterControl->SetActive(true);
    UpdateFilterItems();
    RefPointer<RecentModelsControl> recent(new RecentModelsControl(GetManager(), GetSceneControl()));
    if (!recent->Create())
        return false;
    recentModelsControl = recent;
    RefPointer<TemplateSelectorControl> templates(new TemplateSelectorControl(
        GetManager(), GetSceneManager(), GetSceneControl()->GetBrickPalette(), nullptr, kOpenHandCursor));
    pickupObserver->ListenTo(templates.Get());
    templatePaletteControl = templates.Get();
    return CreateInfoControls();
}

bool EditMode::CreatePaletteControls(Render* render)
{
    RefPointer<PaletteMaterialControl> materials(new PaletteMaterialControl(GetManager(), GetSceneManager(), 10, 8));
    if (!materials->CreateSkin(GetManager()->GetBackground(), nullptr))
        return false;
    paletteMaterialControl = materials.Get();
    editScreenTexture = KIVUtilities::Get()->LoadTexture(String(kEditScreenSheet), render);
    if (!editScreenTexture)
        return false;
    brickPaletteControl =
        new BrickPaletteControl(GetManager(), GetSceneManager(), materials.Get(), editScreenTexture.Get(), true);
    if (!brickPaletteControl->Initialize(Vector2(64.0f, 64.0f)))
        return false;
    pickupObserver->ListenTo(brickPaletteControl.Get());
    return true;
}

bool EditMode::CreateInfoControls()
{
    infoControlContainer = new RenderControl(GetManager());
    if (!infoControlContainer->OnCreate() ||
        !infoControlContainer->Create(BrickModeGlobalObject::GetSharedControl(), nullptr,
                                      kStyleVisibleEnabledActive, Rect(), 0, true))
        return false;
    infoControl = new InfoBoxControl(GetManager(), GetSceneManager()->GetBrickDatabase());
    return infoControl->Create(GetSceneControl()) &&
           infoControl->Control::Create(infoControlContainer.Get(), nullptr, kStyleVisibleEnabledActive, Rect(), 0,
                                        true);
}

// The tools that exist so far; the others join with their own classes. Until the
// single-selection tool exists, the multiple-selection tool is the default tool.
bool EditMode::CreateTools(Render* render)
{
    RefPointer<SelectionTool> multiple(new SelectionTool(clickStickTool.Get(), true, true));
    if (!multiple->Initialize(render, GetSceneManager()))
        return false;
    singleSelectionTool = multiple.Get();
    selectionTools.Append(RefPointer<BrickConnectSceneControlTool>(multiple.Get()));
    for (const RefPointer<BrickConnectSceneControlTool>& tool : selectionTools)
        selectionToolCommands.Append(RefPointer<Command>(new SetToolCommand(GetSceneManager(), tool.Get(), true)));
    return true;
}

bool EditMode::PublishToScripts(LuaPlus::LuaState* scriptState)
{
    PublishTools(scriptState);
    PublishControls(scriptState);
    PublishCommands(scriptState);
    return true;
}

void EditMode::PublishTools(LuaPlus::LuaState* scriptState)
{
    LuaPlus::LuaObject tools = ChildTable(ChildTable(scriptState->GetGlobals(), "KIV"), "tools");
    // The selection, hinge, pull, clone, paint, delete, material, decoration, hide and move
    // tools join here, in that order, with their classes.
    tools.SetObject("multipleSelectionTool", LuaTool::GetLuaObject(scriptState, selectionTools[0].Get()));
    tools.SetObject("clickStickTool", LuaTool::GetLuaObject(scriptState, clickStickTool.Get()));
}

void EditMode::PublishControls(LuaPlus::LuaState* scriptState)
{
    LuaPlus::LuaObject controls = ChildTable(ChildTable(ChildTable(scriptState->GetGlobals(), "KIV"), "controls"), "editMode");
    // "materialGridControl" joins here with the colour grid.
    StoreControl(scriptState, controls, "filterControlBox", filterControl.Get());
    StoreControl(scriptState, controls, "templatePaletteControl", templatePaletteControl.Get());
    // "groupTreeViewControl" joins here with the group tree.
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
    undoSource = new EditModeUndoSource(view);
    DocumentCommandTargets targets;
    targets.manager = sceneManager;
    targets.view = view;
    targets.startHelp = new ShowStartHelpCommand(this);
    targets.importTool = clickStickTool.Get();
    targets.undoSource = undoSource.Get();
    RegisterDocumentCommands(scriptState, targets);

    LuaPlus::LuaObject commands =
        ChildTable(ChildTable(ChildTable(scriptState->GetGlobals(), "KIV"), "commands"), "editMode");
    // "exportBOM" joins here with the bill of materials.
    StoreCommand(scriptState, commands, "cut", RefPointer<Command>(new CutCommand(view, clipBoard.Get(), true)).Get());
    StoreCommand(scriptState, commands, "copy", RefPointer<Command>(new CutCommand(view, clipBoard.Get(), false)).Get());
    StoreCommand(scriptState, commands, "paste",
                 RefPointer<Command>(new PasteCommand(sceneManager, clickStickTool.Get(), clipBoard.Get())).Get());
    StoreCommand(scriptState, commands, "delete", RefPointer<Command>(new DeleteCommand(view)).Get());
    StoreCommand(scriptState, commands, "selectAll", RefPointer<Command>(new SelectAllCommand(view)).Get());
    StoreCommand(scriptState, commands, "groupBricks", groupBricksCommand.Get());
    // "groupToLibrary" joins here with the library groups.
    StoreCommand(scriptState, commands, "selectActiveSelectionTool",
                 RefPointer<Command>(new SelectActiveSelectionToolCommand(sceneManager, selectionTools)).Get());
    StoreCommand(scriptState, commands, "selectNextSelectionTool",
                 RefPointer<Command>(new SelectNextSelectionToolCommand(sceneManager, selectionTools)).Get());
    // The set-tool commands of the other selection tools, of the clone, hinge, hinge-align,
    // click-pull, hide, move and delete tools, and "materialTool" join here with their tools.
    StoreCommand(scriptState, commands, "multipleSelectionTool", selectionToolCommands[0].Get());
    // "generateBuildingGuide" joins here with the building-guide modes.
    StoreCommand(scriptState, commands, "setkivBrand", RefPointer<Command>(new SetBrandCommand(KIVBrand)).Get());
    StoreCommand(scriptState, commands, "setQuorvikBrand", RefPointer<Command>(new SetBrandCommand(QuorvikBrand)).Get());
    StoreCommand(scriptState, commands, "setBrontelBrand", RefPointer<Command>(new SetBrandCommand(BrontelBrand)).Get());
    StoreCommand(scriptState, commands, "animateShowHidePalette", animateShowHidePaletteCommand.Get());
    // "collapseMaingroupsCommand" and "expandMaingroupsCommand" join here with their classes.
    StoreCommand(scriptState, commands, "removeMaterialFilterCommand",
                 RefPointer<Command>(new RemoveMaterialFilterCommand(this)).Get());
    StoreCommand(scriptState, commands, "hideMaterialsCommand", RefPointer<Command>(new HideMaterialsCommand(this)).Get());
    StoreCommand(scriptState, commands, "invertSelection", RefPointer<Command>(new InvertSelectionCommand(view)).Get());
    // The test-model commands and "savePalettes" join here with their classes.
    StoreCommand(scriptState, commands, "toggleDoCanConnectPhysicsTest",
                 RefPointer<Command>(new ToggleDoCanConnectPhysicsTestCommand(view)).Get());
    // The developer's service-endpoint commands join here with the preference command: each
    // takes its address from a developer preference of its own and exists only in
    // developer mode.
}

bool EditMode::BindScriptObject(LuaPlus::LuaState* scriptState)
{
    LuaPlus::LuaObject table = scriptState->GetGlobal("editMode");
    if (!table.IsTable())
    {
        ReportSetUpProblem("The interface scripts define no table \"editMode\".");
        return false;
    }
    SetLuaBaseClass(table, "BrickMode");
    const RefPointer<LuaBrickMode> binding(new LuaBrickMode());
    if (!LuaControl::BindToControl(binding.Get(), this, table))
        return false;
    if (!CallLuaMethod(table, "Create", false, 1))
        return false;
    const bool created = lua_toboolean(scriptState->GetCState(), -1) != 0;
    lua_pop(scriptState->GetCState(), 1);
    return created;
}

// The script's palette panel is the side control; the pane container with its tab and
// the slide command are built around it.
bool EditMode::PlaceSidePanel(LuaPlus::LuaState* scriptState)
{
    Control* palette = LuaControl::ControlOfValue(LuaLookup(scriptState->GetGlobals(), String("editMode.palette")));
    if (!palette)
    {
        ReportSetUpProblem("The interface scripts define no control \"editMode.palette\".");
        return false;
    }
    SetSideControl(palette);
    animateShowHidePaletteCommand->SetControl(palette);
    paneContainer = new KIVPaneContainerControl(GetManager(), palette, true);
    if (!paneContainer->Create(BrickModeGlobalObject::GetSharedControl(), false,
                               animateShowHidePaletteCommand.Get()))
        return false;
    paneContainer->SetAnchor(kHorizontal, 1, 1, 0.0f, nullptr);
    paneContainer->SetAxisMarginAnchors(kVertical, 0.0f, 0.0f, nullptr);
    infoControlContainer->SetAxisAnchors(kHorizontal, 0.0f, 0.0f, 1.0f, -8.0f, 0.0f, paneContainer.Get(), 1.0f,
                                         0.0f, 1.0f, 0.0f, 0.0f, nullptr);
    return true;
}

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
    if (paneContainer)
        paneContainer->SetVisible(true);
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    BrickConnectSceneControl* view = GetSceneControl();
    sceneManager->SetDefaultTool(singleSelectionTool.Get());
    sceneManager->SetCurrentTool(restoreTool);
    view->SetShowGrid(true);
    view->SetWireDataFlag(true);
    if (!view->Empty())
        view->SetCameraLookAt(cameraPosition, cameraTarget, cameraUp);
    if (KIVApplication* application = KIVApplication::Get())
    {
        application->SetEditModeActive(true);
        application->SetCurrentModeCommand(generateBuildingGuideCommand.Get());
    }
    BrickMode::Enter();
}

bool EditMode::CanExit()
{
    restoreTool = GetSceneManager()->GetCurrentTool();
    if (restoreTool)
        restoreTool = restoreTool->GetRestoreTool();
    return true;
}

void EditMode::Exit()
{
    BrickConnectSceneControl* view = GetSceneControl();
    GetSceneManager()->SetCurrentTool(nullptr);
    if (KIVApplication* application = KIVApplication::Get())
        application->SetEditModeActive(false);
    view->ClearSelection();
    view->UnhideAll();
    if (!view->Empty())
    {
        const Camera* camera = view->GetCamera();
        cameraPosition = camera->GetPosition();
        cameraTarget = camera->GetTarget();
        cameraUp = camera->GetUp();
    }
    if (paneContainer)
        paneContainer->SetVisible(false);
    BrickMode::Exit();
}

void EditMode::FinalRelease()
{
    if (IsCurrent())
        Exit();
    // The colour grid's observer joins here with the colour grid.
    BrickPaletteObserver::Disconnect();
    KIVApplicationObserver::Disconnect();
    selectionToolCommands.Clear();
    BrickMode::FinalRelease();
}

void EditMode::ShowStartHelp()
{
    GetSceneManager()->SetCurrentTool(singleSelectionTool.Get());
    CallScriptMethod("ShowStartHelp");
}

bool EditMode::AllowModelChange()
{
    CallScriptMethod("HideStartHelp");
    return true;
}

void EditMode::OnBrandChanged(KIVBrands)
{
    GetSceneManager()->SetCurrentTool(nullptr);
    const KIVApplication* application = KIVApplicationObserver::GetSubject();
    CallLuaMethod(GetScriptObject(), "SetHalvardMode", false, 0, application && application->IsBrontelBrand());
    if (brickPaletteControl)
        brickPaletteControl->ClearFilters();
    UpdateFilterItems();
}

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
    BrickPalette* palette = BrickPaletteObserver::GetSubject();
    if (!palette || !brickPaletteControl)
        return;
    PaletteRebuildSampler().Start();
    brickPaletteControl->SetBrickPalette(palette);
    PaletteRebuildSampler().Stop();
    if (const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get())
        CallLuaMethod(LuaLookup(scripts->GetLuaState()->GetGlobals(), String("editMode.palette")),
                      "UpdateBrickPaletteControl", false, 0);
    // The colour grid (a 60-pixel spacer outside the extended brand) and the paint
    // swatch take the palette's colours here when they join.
}

void EditMode::OnMaterialSelected(u32 materialId)
{
    const KIVApplication* application = KIVApplicationObserver::GetSubject();
    if (!brickPaletteControl)
        return;
    if (application && application->IsBrontelBrand())
    {
        brickPaletteControl->SetMaterial(materialId);
        return;
    }
    const RefPointer<MaterialBrickFilter> filter(new MaterialBrickFilter(materialId));
    brickPaletteControl->SetFilter(filter.Get());
}

void EditMode::UpdateFilterItems()
{
    if (!filterControl)
        return;
    filterItems.Clear();
    filterControl->SetSize(Vector2(500.0f, 250.0f));
    KIVApplication* application = KIVApplication::Get();
    BrickPalette* palette = application ? application->GetBrickPalette() : nullptr;
    if (!palette)
        return;
    // Per brand, the bag that stands for the whole brand first.
    BasicArray<const BrickPalette::Bag*> byBrand[kBrandCount];
    for (auto bag = palette->GetBagsBegin(); bag != palette->GetBagsEnd(); ++bag)
    {
        const BrickPalette::Bag* entry = bag->Get();
        // A bag of no known brand has no place in the pop-up.
        if (entry->brand < 0 || entry->brand >= static_cast<s32>(kBrandCount))
            continue;
        BasicArray<const BrickPalette::Bag*>& list = byBrand[entry->brand];
        if (entry->brandFilter)
            list.Insert(0, entry);
        else
            list.Append(entry);
    }
    float width = kFilterItemMinimumWidth;
    for (u32 brand = 0; brand < kBrandCount; ++brand)
        for (const BrickPalette::Bag* bag : byBrand[brand])
        {
            const RefPointer<Control> item = CreateFilterItem(bag);
            // A bag whose item cannot be made is left out.
            if (!item)
                continue;
            width = std::max(width, item->GetSize().x);
            filterItems.Append(item);
            if (static_cast<s32>(application->GetBrand()) == bag->brand && bag->brandFilter)
                filterControl->SelectFilterItem(item.Get());
        }
    if (filterItems.IsEmpty())
        return;
    filterControl->SetFilterItems(filterItems, Vector2(0.0f, 20.0f));
    filterControl->SetSize(Vector2(width + 40.0f, filterControl->GetSize().y));
}

RefPointer<Control> EditMode::CreateFilterItem(const BrickPalette::Bag* bag)
{
    RefPointer<BoxFilterControl> item(new BoxFilterControl(GetManager(), bag));
    if (!item->Create(editScreenTexture.Get(), Vector3(3.0f, 3.0f, 3.0f), Vector3(3.0f, 3.0f, 3.0f),
                      filterControl.Get(), nullptr))
        return nullptr;
    item->SetImageOffset(0, Vector2(256.0f, 190.0f));
    for (u32 look = 1; look <= 3; ++look)
        item->SetImageOffset(look, Vector2(360.0f, 205.0f));
    for (u32 look = 4; look <= 7; ++look)
        item->SetImageOffset(look, Vector2(360.0f, 223.0f));
    if (KIVApplication* application = KIVApplication::Get())
        application->AddButtonClickSound(item.Get());
    return RefPointer<Control>(item.Get());
}

} // namespace VARO
