#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/KIVApplicationObserver.h"
#include "KIVLib/Modes/BrickMode.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "KIVLib/Palettes/MaterialGridControlObserver.h"

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

class AnimateShowHideControlCommand;
class BrickConnectSceneControlTool;
class BrickPaletteControl;
class BricksClipBoard;
class ClickStickTool;
class EditModeUndoSource;
class FilterControl;
class HingeTool;
class InfoBoxControl;
class KIVPaneContainerControl;
class MaterialGridControl;
class PickupBricksObserver;
class RecentModelsControl;
class Render;
class RenderControl;
class SelectionTool;
class Texture;
class ToolChoiceDuringPull;
class ToolboxMaterialItemControl;

// The building mode: the user takes bricks from the palettes and edits the model in the
// building view. Its set-up makes the tools, the controls around the view and the edit
// commands, publishes them to the scripts ("KIV.tools", "KIV.controls.editMode",
// "KIV.commands.editMode") and runs the script object "editMode"'s Create.
class EditMode : public BrickMode,
                 public KIVApplicationObserver,
                 public BrickPaletteObserver,
                 public MaterialGridControlObserver
{
public:
    static constexpr const char* kEditScreenSheet = "Graphics/EditScreen/EditMode_Final.png";

    EditMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view);
    ~EditMode() override;

    // The two other modes are not used. False on the first failing step.
    bool Initialize(Mode* buildingGuideMode, Mode* viewMode, Control* parentControl, Control* insertAfter);

    void Enter() override;
    void Exit() override;
    bool CanExit() override;
    void FinalRelease() override;

    // KIVApplicationObserver.
    void OnBrandChanged(KIVBrands brand) override;
    bool AllowModelChange() override;
    // BrickPaletteObserver: each rebuilds the palette panel.
    void OnConnect(BrickPalette* palette) override;
    void OnBagAdded(const BrickPalette::Bag* bag) override;
    void OnBrickAdded(const BrickPalette::Brick* brick) override;
    void OnPaletteChanged() override;

    void UpdateBrickPaletteControl();
    // A colour chosen in the colour grid: filters the palette by it, or paints it in the
    // extended brand.
    void OnMaterialSelected(u32 materialId) override;
    // The single-selection tool, then the script's "ShowStartHelp".
    void ShowStartHelp();

    // The bag filter items of the filter pop-up, rebuilt from the palette's bags.
    void UpdateFilterItems();
    RefPointer<Control> CreateFilterItem(const BrickPalette::Bag* bag);

    BricksClipBoard* GetClipBoard() const { return clipBoard.Get(); }
    BrickConnectSceneControlTool* GetDefaultTool() const { return singleSelectionTool.Get(); }
    ClickStickTool* GetClickStickTool() const { return clickStickTool.Get(); }
    BrickPaletteControl* GetBrickPaletteControl() const { return brickPaletteControl.Get(); }
    FilterControl* GetFilterControl() const { return filterControl.Get(); }
    const BasicArray<RefPointer<Control>>& GetFilterItems() const { return filterItems; }
    KIVPaneContainerControl* GetPaneContainer() const { return paneContainer.Get(); }
    InfoBoxControl* GetInfoControl() const { return infoControl.Get(); }
    MaterialGridControl* GetMaterialGridControl() const { return materialGridControl.Get(); }
    ToolboxMaterialItemControl* GetToolboxMaterialItemControl() const
    {
        return toolboxMaterialItemControl.Get();
    }
    // A tool published in "KIV.tools", or null.
    BrickConnectSceneControlTool* FindTool(const char* name) const;

private:
    struct NamedTool
    {
        const char* name;
        RefPointer<BrickConnectSceneControlTool> tool;
    };

    bool CreateTools(Render* render);
    bool CreateSelectionTools(Render* render);
    bool AddSelectionTool(const char* name, const RefPointer<SelectionTool>& tool, Render* render);
    bool CreateHideAndMoveTools(Render* render);
    bool CreateHingeTool();
    bool CreatePullTools(Render* render);
    bool CreatePaintTools(Render* render);
    bool CreateToolboxSwatch();
    bool CreateMaterialGrid();
    void AddTool(const char* name, BrickConnectSceneControlTool* tool);
    // A command that sets the named tool, or null when there is no such tool.
    RefPointer<Command> SetToolCommandFor(const char* toolName);
    void PublishDeveloperCommands(LuaPlus::LuaState* state, LuaPlus::LuaObject& table);
    bool CreateControls(Render* render);
    bool CreatePaletteControls(Render* render);
    bool CreateInfoControls();
    bool PublishToScripts(LuaPlus::LuaState* state);
    void PublishTools(LuaPlus::LuaState* state);
    void PublishControls(LuaPlus::LuaState* state);
    void PublishCommands(LuaPlus::LuaState* state);
    // Binds the script object, reporting why it could not be bound.
    bool BindScriptObjectReported();
    bool PlaceSidePanel(LuaPlus::LuaState* state);
    LuaPlus::LuaObject GetScriptObject() const;
    void CallScriptMethod(const char* name);

    RefPointer<BricksClipBoard> clipBoard;
    RefPointer<BrickConnectSceneControlTool> singleSelectionTool;
    BrickConnectSceneControlTool* restoreTool = nullptr;
    RefPointer<Command> generateBuildingGuideCommand;
    RefPointer<BrickPaletteControl> brickPaletteControl;
    RefPointer<FilterControl> filterControl;
    BasicArray<RefPointer<Control>> filterItems;
    Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 cameraTarget{0.0f, 0.0f, 0.0f};
    Vector3 cameraUp{0.0f, 0.0f, 0.0f};
    bool cameraSaved = false;
    RefPointer<KIVPaneContainerControl> paneContainer;
    RefPointer<InfoBoxControl> infoControl;
    RefPointer<RenderControl> infoControlContainer;
    RefPointer<ClickStickTool> clickStickTool;
    RefPointer<AnimateShowHideControlCommand> animateShowHidePaletteCommand;
    RefPointer<MaterialGridControl> materialGridControl;
    RefPointer<ToolboxMaterialItemControl> toolboxMaterialItemControl;
    RefPointer<Texture> editScreenTexture;

    // What Initialize makes and hands to the script tables.
    RefPointer<PickupBricksObserver> pickupObserver;
    RefPointer<Control> paletteMaterialControl;
    RefPointer<Control> templatePaletteControl;
    RefPointer<RecentModelsControl> recentModelsControl;
    RefPointer<Command> groupBricksCommand;
    RefPointer<Command> groupToLibraryCommand;
    RefPointer<Control> groupTreeViewControl;
    // Every tool of "KIV.tools", in registration order.
    BasicArray<NamedTool> tools;
    BasicArray<RefPointer<BrickConnectSceneControlTool>> selectionTools;
    BasicArray<RefPointer<Command>> selectionToolCommands;
    RefPointer<EditModeUndoSource> undoSource;
    // Listens to the window's controls while the mode is current.
    RefPointer<ToolChoiceDuringPull> toolChoiceDuringPull;
};

} // namespace VARO
