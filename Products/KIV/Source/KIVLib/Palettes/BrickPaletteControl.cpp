/*
 * Shows the bricks of a palette as a grid of items, if wanted split into main groups under
 * dividers that fold. SetBrickPalette makes the items, RebuildLayout decides which of them show
 * and hands those to the matrix in order, and Layout sets the positions and the height. Folding
 * and hiding materials go through RebuildLayout, while a new zoom needs only Layout. Items and
 * dividers are kept across rebuilds, so a divider's toggle state is the memory of whether its
 * group is open.
 */
#include "KIVLib/Palettes/BrickPaletteControl.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/KIVBrickControls.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteItems.h"
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"
#include "KIVLib/Palettes/MainGroupDividerControl.h"
#include "KIVLib/Palettes/MaterialPickerAugmentation.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "Script/LuaClasses.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "UI/ControlKitServices.h"
#include "UI/SliderControl.h"
#include "UI/StandardTextTooltipAugmentation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace VARO {

namespace {

constexpr float kMaximumSize = 100000.0f;
// A number that no main group and no design takes.
constexpr u32 kNone = std::numeric_limits<u32>::max();
constexpr s64 kNoDesign = std::numeric_limits<s64>::min();


// Null when the item has no augmentation of that name or one of another type. The result is not
// counted: it is valid only as long as the item keeps its augmentation.
MaterialPickerAugmentation* PickerOf(Control& item)
{
    RefPointer<ControlAugmentation> augmentation;
    if (!item.GetAugmentation(MaterialPickerAugmentation::Name(), augmentation))
        return nullptr;
    return dynamic_cast<MaterialPickerAugmentation*>(augmentation.Get());
}

// The group's name and what a click does, or only the latter for a group without a name.
String DividerTooltip(u32 mainGroup)
{
    // Main group 7 looks up "MAINGROUP7"; if that text is "Plates", the tooltip begins with
    // "Plates: ".
    String key("MAINGROUP");
    key.Append(mainGroup);
    LocalizedString name;
    String text;
    if (name.Load(key))
    {
        text = name.GetText();
        text.Append(": ");
    }
    text.Append(LocalizedString::TextOf("MAINGROUPTOOLTIP"));
    return text;
}

} // namespace

BrickPaletteControl::BrickPaletteControl(ControlManager* owner, BrickConnectSceneManager* scenes,
                                         PaletteMaterialControl* panel, Texture* skinPicture,
                                         bool withDividers)
    : MatrixLayoutControl(owner), sceneManager(scenes), materialPanel(panel),
      useMainGroupDividers(withDividers), filter(new CompositeBrickFilter()),
      boxFilter(new CompositeBrickFilter()), skin(skinPicture)
{
    // Panel and palette share this one filter object, so the description filter put into it below
    // takes part in both.
    if (materialPanel)
        materialPanel->SetBrickFilter(filter.Get());
    descriptionFilter =
        Make<DescriptionBrickFilter>(sceneManager ? sceneManager->GetBrickDatabase() : nullptr, String());
    filter->SetFilter(descriptionFilter.Get());
}

// Lets go of items and dividers before the material panel and the scene manager, which they were
// made with.
BrickPaletteControl::~BrickPaletteControl()
{
    skin = nullptr;
    palette = nullptr;
    descriptionFilter = nullptr;
    boxFilter = nullptr;
    filter = nullptr;
    items.Clear();
    dividers.Clear();
    materialPanel = nullptr;
    sceneManager = nullptr;
}

void BrickPaletteControl::FinalRelease()
{
    Notifier<BrickPaletteControlObserver>::DetachAllObservers();
    // Each Disconnect shortens the list of subjects, so taking the last one until none is left
    // ends the loop without an iterator that could go stale.
    while (!SliderControlObserver::GetSubjects().IsEmpty())
        SliderControlObserver::Disconnect(SliderControlObserver::GetSubjects().GetLast());
    BrickConnectSceneControlObserver::Disconnect();
    PreferencesObserver::Disconnect();
    while (!ToggleControlObserver::GetSubjects().IsEmpty())
        ToggleControlObserver::Disconnect(ToggleControlObserver::GetSubjects().GetLast());
    PaletteMaterialControlObserver::Disconnect();
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    BricksControlItemPressedNotifier::DetachAllObservers();
    MatrixLayoutControl::FinalRelease();
}

bool BrickPaletteControl::Initialize(const Vector2& cellSize)
{
    if (materialPanel)
        PaletteMaterialControlObserver::Connect(materialPanel.Get());
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    SetActive(true);
    SetEnable(true);
    SetVisible(true);
    SetMatrixSize(cellSize);
    SetMaxSize(Vector2(kMaximumSize, kMaximumSize));
    // Without a script manager the palette still works; it is just not reachable from scripts.
    if (const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get())
        PublishToScripts(scripts->GetLuaState());
    return true;
}

// Puts the palette into the global KIV table under kScriptName; without that table nothing
// happens.
void BrickPaletteControl::PublishToScripts(LuaPlus::LuaState* scripts)
{
    if (!scripts)
        return;
    LuaPlus::LuaObject kiv = scripts->GetGlobal("KIV");
    if (!kiv.IsTable())
        return;
    LuaPlus::LuaObject instance = NewLuaInstance(scripts, "BrickPaletteControl");
    const RefPointer<LuaBrickPaletteControl> binding = Make<LuaBrickPaletteControl>();
    if (instance.IsNil() || !LuaControl::BindToControl(binding.Get(), this, instance))
    {
        // Clears the entry when the binding fails, so that scripts do not find an instance left
        // there earlier.
        kiv.SetNil(kScriptName);
        return;
    }
    kiv.SetObject(kScriptName, instance);
}

// Replaces the items with one for each brick of the new palette; null leaves the control empty.
// The dividers stay, so a main group that occurs in both palettes keeps its folding.
bool BrickPaletteControl::SetBrickPalette(BrickPalette* newPalette)
{
    // The bricks it remembers may go away with the old palette; the text stays.
    descriptionFilter->ClearCaches();
    palette = newPalette;
    if (materialPanel)
        materialPanel->SetBrickPalette(newPalette);
    // Cut before the list is cleared: an item still held by someone else would otherwise go on
    // reporting its presses here.
    for (const RefPointer<BricksControl>& item : items)
        ControlObserver::Disconnect(item.Get());
    items.Clear();
    if (palette)
    {
        for (auto it = palette->GetBricksBegin(); it != palette->GetBricksEnd(); ++it)
        {
            RefPointer<BricksControl> item = KIVBrickControls::CreateBricksControl(
                it->Get(), GetManager(), sceneManager.Get(), this, this, extendedTooltips);
            if (item)
                items.Append(item);
        }
    }
    RebuildLayout();
    return true;
}

ToggleControl* BrickPaletteControl::GetDivider(u32 mainGroup) const
{
    const RefPointer<ToggleControl>* divider = dividers.Lookup(mainGroup);
    return divider ? divider->Get() : nullptr;
}

// Makes a divider the first time its main group is shown and keeps it in the map, so later
// rebuilds find it with its toggle state. Null when it cannot be created.
ToggleControl* BrickPaletteControl::FindOrMakeDivider(u32 mainGroup)
{
    if (ToggleControl* existing = GetDivider(mainGroup))
        return existing;
    const RefPointer<MainGroupDividerControl> divider = Make<MainGroupDividerControl>(GetManager());
    if (!divider->Create(this, mainGroup, sceneManager ? sceneManager->GetBrickDatabase() : nullptr))
    {
        // Create was given this control as parent; detaching keeps a half-made divider from
        // staying among the children.
        divider->SetParent(nullptr, nullptr);
        return nullptr;
    }
    ToggleControlObserver::Connect(divider.Get());
    if (ControlKitServices* services = ControlKitServices::Get())
        services->AddButtonClickSound(divider.Get());
    Make<StandardTextTooltipAugmentation>(divider.Get(), DividerTooltip(mainGroup));
    dividers.Insert(mainGroup, RefPointer<ToggleControl>(divider.Get()));
    return divider.Get();
}

// Goes through the items in palette order and hides, folds away or shows each one. It compares an
// item only with the ones before it, so it relies on bricks of one main group, and of one design,
// standing together. Groups 1, 1, 2 with both sections open give divider 1, two bricks, divider 2,
// one brick.
void BrickPaletteControl::RebuildLayout()
{
    const RefPointer<BrickPaletteControl> keepAlive(this);
    RemoveControls();
    // All dividers start hidden and only those reached below are shown again, so a group whose
    // bricks are all filtered out loses its divider too.
    for (auto& entry : dividers)
        entry.second->SetVisible(false);
    u32 lastGroup = kNone;
    bool expanded = false;
    // Differs from every design, so the first accepted item becomes a head and sets runHead before
    // a follower can use it.
    s64 lastDesign = kNoDesign;
    BricksControl* runHead = nullptr;
    MaterialPickerAugmentation* picker = nullptr;
    for (const RefPointer<BricksControl>& item : items)
    {
        const BrickPalette::Brick* brick = FirstPaletteBrick(*item);
        // A rejected item changes neither lastDesign nor lastGroup, so it does not break a run: of
        // three neighbours of one design with the middle one rejected, the third still follows the
        // first.
        if (!brick || (filter && !filter->Accepts(brick)))
        {
            item->SetVisible(false);
            continue;
        }
        if (hideMaterials)
        {
            // Designs 10, 10, 10, 12 show two items: the first 10, with its picker enabled by the
            // two hidden followers, and the 12, without an enabled picker.
            if (brick->GetDesignID() == lastDesign)
            {
                // A follower of the current run: the head's picker stands for it.
                if (!picker)
                {
                    // Made only when a second item of the design turns up. The local reference
                    // ends with this block; the picker is then looked up again on the head.
                    const RefPointer<MaterialPickerAugmentation> made =
                        Make<MaterialPickerAugmentation>(materialPanel.Get(), runHead, skin.Get());
                    picker = PickerOf(*runHead);
                }
                if (picker)
                    picker->SetEnabled(true);
                item->SetVisible(false);
                continue;
            }
            picker = PickerOf(*item);
            // A picker left from an earlier rebuild is switched off until a follower shows that
            // there is still something to pick.
            if (picker)
                picker->SetEnabled(false);
            lastDesign = brick->GetDesignID();
            runHead = item.Get();
        }
        const u32 group = brick->GetDisplayMainGroup();
        if (group != lastGroup && useMainGroupDividers)
        {
            ToggleControl* divider = FindOrMakeDivider(group);
            if (!divider)
                break;
            // Holds for the following items of the group too, as they do not come through this
            // branch.
            expanded = divider->GetToggled();
            divider->SetVisible(true);
            AddControl(divider);
        }
        if (useMainGroupDividers && !expanded)
            item->SetVisible(false);
        else
        {
            item->SetVisible(true);
            AddControl(item.Get());
        }
        lastGroup = group;
    }
    Layout();
}

// Without dividers the matrix places its cells itself; with them PlaceSections does, guarded
// against being entered twice.
void BrickPaletteControl::Layout()
{
    if (!useMainGroupDividers)
    {
        MatrixLayoutControl::Layout();
        return;
    }
    // Sizing the control below comes back here through the matrix's rectangle handler.
    if (placingSections)
        return;
    placingSections = true;
    PlaceSections();
    placingSections = false;
}

// The dividers run along the rows in order; after each row of dividers come the bricks of
// its open sections, each section from a row of its own.
void BrickPaletteControl::PlaceSections()
{
    const Vector2 cell = GetMatrixSize();
    const float gap = GetSpacing();
    const float stepX = cell.x + gap;
    const float stepY = cell.y + gap;
    // A row of n cells has only n - 1 gaps, so one gap is added to the width before dividing:
    // width 320, cell 60 and gap 5 give 325 / 65 = 5 columns. A step that is not positive counts
    // as one column. The limit of 10000 is applied before the cast, since a float too large for
    // u32 must not be converted.
    const float fitting = stepX > 0.0f ? std::trunc((GetSize().x + gap) / stepX) : 1.0f;
    const u32 columns = fitting >= 1.0f ? static_cast<u32>(std::min(fitting, 10000.0f)) : 1u;

    struct Section
    {
        Control* divider = nullptr;
        BasicArray<Control*> bricks;
    };
    BasicArray<Section> sections;
    for (auto it = GetControlsBegin(); it != GetControlsEnd(); ++it)
    {
        Control* cellControl = it->Get();
        // A divider opens a new section. Bricks that come before any divider get a section without
        // one, so the GetLast below always has an element.
        if (dynamic_cast<MainGroupDividerControl*>(cellControl) || sections.IsEmpty())
        {
            sections.Append(Section());
            if (dynamic_cast<MainGroupDividerControl*>(cellControl))
            {
                sections.GetLast().divider = cellControl;
                continue;
            }
        }
        sections.GetLast().bricks.Append(cellControl);
    }

    // Positions are only collected at first; they are applied once the control has its final
    // height, so they have the last word over a layout caused by the resize.
    BasicArray<std::pair<Control*, Vector2>> places;
    u32 rows = 0;
    // Fills rows from the left and leaves `rows` at the next free one: seven controls in three
    // columns starting at row 0 use rows 0 to 2 and leave 3. An empty list would still use up a
    // row, hence the checks before the calls.
    const auto placeRow = [&](const BasicArray<Control*>& controlsInOrder) {
        for (u32 index = 0; index < controlsInOrder.GetSize(); ++index)
        {
            if (index > 0 && index % columns == 0)
                ++rows;
            places.Append(std::make_pair(controlsInOrder[index],
                                         Vector2(static_cast<float>(index % columns) * stepX, static_cast<float>(rows) * stepY)));
        }
        ++rows;
    };
    // Takes as many sections at a time as there are columns. With five sections and three columns,
    // dividers 1 to 3 share a row, their bricks follow, then come dividers 4 and 5 and their
    // bricks.
    for (u32 first = 0; first < sections.GetSize(); first += columns)
    {
        const u32 end = std::min<u32>(first + columns, sections.GetSize());
        BasicArray<Control*> dividerRow;
        for (u32 index = first; index < end; ++index)
            if (sections[index].divider)
                dividerRow.Append(sections[index].divider);
        if (!dividerRow.IsEmpty())
            placeRow(dividerRow);
        for (u32 index = first; index < end; ++index)
            if (!sections[index].bricks.IsEmpty())
                placeRow(sections[index].bricks);
    }

    // Each row counts a full step and the gap after the last is taken off: three rows of 60 with
    // gap 5 make 3 * 65 - 5 = 190.
    const float height = rows > 0 ? static_cast<float>(rows) * stepY - gap : 0.0f;
    SetSize(Vector2(GetSize().x, height));
    for (const auto& place : places)
        place.first->SetRect(Rect(place.second, cell));
}

void BrickPaletteControl::TellFoldingObservers(bool expanded)
{
    Notifier<BrickPaletteControlObserver>::Notify(&BrickPaletteControlObserver::OnMainGroupToggled, expanded);
}

// The sender is not needed, as RebuildLayout reads the state of the dividers itself.
void BrickPaletteControl::OnToggledOn(ToggleControl* /*divider*/)
{
    TellFoldingObservers(true);
    RebuildLayout();
}

void BrickPaletteControl::OnToggledOff(ToggleControl* /*divider*/)
{
    TellFoldingObservers(false);
    RebuildLayout();
}

void BrickPaletteControl::SetAllDividers(bool expanded)
{
    // Unobserved while they flip, so the palette lays out once instead of once per divider.
    while (!ToggleControlObserver::GetSubjects().IsEmpty())
        ToggleControlObserver::Disconnect(ToggleControlObserver::GetSubjects().GetLast());
    for (auto& entry : dividers)
        entry.second->SetToggled(expanded);
    // Connects again what FindOrMakeDivider had connected. The list is rebuilt from the map alone,
    // so a toggle observed for another purpose would not come back.
    for (auto& entry : dividers)
        ToggleControlObserver::Connect(entry.second.Get());
    // Sent once for the whole change, whatever the number of dividers.
    TellFoldingObservers(expanded);
    RebuildLayout();
}

void BrickPaletteControl::CollapseAllMainGroups()
{
    SetAllDividers(false);
}

void BrickPaletteControl::ExpandAllMainGroups()
{
    SetAllDividers(true);
}

// Counts hidden dividers too, and is true when no divider has been made yet.
bool BrickPaletteControl::AreAllMainGroupsCollapsed() const
{
    for (const auto& entry : dividers)
        if (entry.second->GetToggled())
            return false;
    return true;
}

void BrickPaletteControl::SetHideMaterials(bool hide)
{
    if (hide == hideMaterials)
        return;
    hideMaterials = hide;
    // A rebuild touches pickers only while materials are hidden, so they have to be switched off
    // here. In the other direction the rebuild enables those that are needed.
    if (!hide)
        for (const RefPointer<BricksControl>& item : items)
            if (MaterialPickerAugmentation* picker = PickerOf(*item))
                picker->SetEnabled(false);
    UpdateBrickCountTracking();
    RebuildLayout();
}

void BrickPaletteControl::OnMousePressed(Control* sender, const Vector2& /*position*/, int button)
{
    auto* item = dynamic_cast<BricksControl*>(sender);
    // Other buttons, other senders and items without bricks are ignored; otherwise the first brick
    // record stands for the item.
    if (button != Control::PrimaryButton || !item || item->GetBricks().IsEmpty())
        return;
    NotifyBrickItemPressed(*item->GetFirstBrickRecord());
}

// Sends the same notification as a press on the item, so observers need not tell a picked material
// from a pressed brick.
void BrickPaletteControl::OnMaterialItemChosen(BricksControl* item)
{
    if (item && !item->GetBricks().IsEmpty())
        NotifyBrickItemPressed(*item->GetFirstBrickRecord());
}

void BrickPaletteControl::ConnectSlider(SliderControl* slider)
{
    if (!slider)
        return;
    SliderControlObserver::Connect(slider);
    // The slider counts in percent: 150 gives a scale of 1.5. Its present value is taken over at
    // once, since OnValueChanged only reports later changes.
    const float zoom = slider->GetValue() / 100.0f;
    SetScale(Vector2(zoom, zoom));
}

void BrickPaletteControl::OnValueChanged(SliderControl* /*slider*/, float value, float /*oldValue*/)
{
    SetScale(Vector2(value / 100.0f, value / 100.0f));
    // The new scale has to be set first, so that the cells are placed for it; which items show
    // does not change, so no rebuild is needed.
    Layout();
}

} // namespace VARO
