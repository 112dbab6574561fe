#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Notifier.h"
#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Palettes/BrickPaletteControlObserver.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"
#include "KIVLib/Core/CompositeBrickFilter.h"
#include "KIVLib/Core/DescriptionBrickFilter.h"
#include "KIVLib/Palettes/FilterControlManager.h"
#include "KIVLib/Palettes/PaletteMaterialControlObserver.h"
#include "UI/ControlObserver.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/SliderControlObserver.h"
#include "UI/ToggleControlObserver.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneManager;
class BrickPalette;
class BricksControl;
class PaletteMaterialControl;
class SliderControl;
class Texture;
class ToggleControl;

// The edit mode's panel from which the user takes bricks: one picture per brick of the
// palette, in the palette's order, in sections by main group headed by divider toggles,
// narrowed by the active filters. A primary press on an item hands its brick record to the
// item-pressed observers. Can fold a design's colours into one item whose picker opens the
// colour-variant panel, zooms with sliders and shows how many bricks of a countable bag are
// left.
class BrickPaletteControl : public MatrixLayoutControl,
                            public FilterControlManager,
                            public BricksControlItemPressedNotifier,
                            public ControlObserver,
                            public PaletteMaterialControlObserver,
                            public ToggleControlObserver,
                            public PreferencesObserver,
                            public BrickConnectSceneControlObserver,
                            public SliderControlObserver,
                            public Notifier<BrickPaletteControlObserver>
{
public:
    static constexpr const char* kScriptName = "brickPaletteControl";

    BrickPaletteControl(ControlManager* owner, BrickConnectSceneManager* sceneManager,
                        PaletteMaterialControl* materialPanel, Texture* skin, bool useMainGroupDividers);
    ~BrickPaletteControl() override;

    void FinalRelease() override;

    // Connects the panel and the preferences, shows the control, sizes its cells and
    // publishes it to the scripts as KIV.brickPaletteControl.
    bool Initialize(const Vector2& cellSize);
    bool SetBrickPalette(BrickPalette* palette);
    BrickPalette* GetBrickPalette() const { return palette.Get(); }
    void SetHideMaterials(bool hide);
    bool GetHideMaterials() const { return hideMaterials; }
    void CollapseAllMainGroups();
    void ExpandAllMainGroups();
    // True when no divider is open, also when there are none.
    bool AreAllMainGroupsCollapsed() const;
    void RebuildLayout();
    // With dividers, an open section's bricks take whole rows under the row of its divider,
    // so opening it moves the tiles after it straight down instead of along the rows.
    void Layout() override;

    // Filters (BrickPaletteControlFilters.cpp).
    void SetFilter(const BrickFilter* filter) override;
    void RemoveFilter(const BrickFilter* filter) override;
    void RemoveFiltersOfKind(const BrickFilter* filter) override;
    // The search text stays in effect.
    void ClearFilters() override;
    CompositeBrickFilter* GetFilter() override { return filter.Get(); }
    CompositeBrickFilter* GetBoxFilter() const { return boxFilter.Get(); }
    DescriptionBrickFilter* GetDescriptionFilter() const { return descriptionFilter.Get(); }
    void SetBrickFilterDescription(const String& text);
    // Paints every item in one colour instead of filtering.
    void SetMaterial(u32 materialId);
    void UpdateBrickCountTracking();
    void UpdateBrickCounts();
    void HideBrickCounts();
    void UpdateTooltips();

    const BasicArray<RefPointer<BricksControl>>& GetItems() const { return items; }
    // Null before the group's first section was laid out.
    ToggleControl* GetDivider(u32 mainGroup) const;
    bool GetExtendedTooltips() const { return extendedTooltips; }
    bool GetShowBrickCounts() const { return showBrickCounts; }
    // Stores the control's script object as "brickPaletteControl" of the table "KIV" (nil
    // when it cannot be bound). Initialize does it with the script manager's state.
    void PublishToScripts(LuaPlus::LuaState* state);
    // Connects a zoom slider and takes its value at once.
    void ConnectSlider(SliderControl* slider);

    // Notifications of the observed objects.
    void OnMousePressed(Control* sender, const Vector2& position, int button) override;
    void OnMaterialItemChosen(BricksControl* item) override;
    void OnToggledOn(ToggleControl* divider) override;
    void OnToggledOff(ToggleControl* divider) override;
    void OnPreferenceChanged(const String& key) override;
    void OnUsedBricksChanged() override;
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnConnect(Preferences* preferences) override;
    void OnValueChanged(SliderControl* slider, float value, float oldValue) override;

    using BricksControlItemPressedNotifier::AddObserver;
    using BricksControlItemPressedNotifier::RemoveObserver;
    using Control::AddObserver;
    using Control::RemoveObserver;
    using Notifier<BrickPaletteControlObserver>::AddObserver;
    using Notifier<BrickPaletteControlObserver>::RemoveObserver;

private:
    void PlaceSections();
    ToggleControl* FindOrMakeDivider(u32 mainGroup);
    void SetAllDividers(bool expanded);
    void TellFoldingObservers(bool expanded);
    bool CountingWanted() const;
    void FiltersChanged();
    String TooltipText(const BrickPalette::Brick& brick) const;

    RefPointer<BrickConnectSceneManager> sceneManager;
    RefPointer<PaletteMaterialControl> materialPanel;
    bool useMainGroupDividers;
    bool placingSections = false;
    BasicMap<u32, RefPointer<ToggleControl>> dividers;
    BasicArray<RefPointer<BricksControl>> items;
    RefPointer<CompositeBrickFilter> filter;
    RefPointer<CompositeBrickFilter> boxFilter;
    RefPointer<DescriptionBrickFilter> descriptionFilter;
    bool hideMaterials = false;
    RefPointer<BrickPalette> palette;
    bool extendedTooltips = false;
    bool showBrickCounts = false;
    RefPointer<Texture> skin;
};

} // namespace VARO
