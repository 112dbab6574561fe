/*
 * Keeps the palette's filters, remaining-brick badges, tooltips and item colour up to date. Filter
 * edits change the composite filter, bag filters the box filter as well, and end in
 * FiltersChanged, which settles the counting and then rebuilds the layout. Counting lives on the
 * observer connection to the scene view: connecting turns on the view's tracking of used designs,
 * a change there rewrites the badges, and disconnecting turns the tracking off and hides them. A
 * changed preference leads to new tooltips, a new layout or a new decision about counting.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Palettes/BrickCountBadge.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteItems.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "KIVLib/Palettes/PalettePreferences.h"
#include "UI/ControlManager.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

namespace {

constexpr const char* kExtendedTooltipKey = "ShowExtendedBrickToolTip";
constexpr const char* kBrickCountsKey = "SHOWBRICKCOUNTS";
constexpr const char* kSortKey = "SORTBYIDONLY";
constexpr const char* kTooltipName = "tooltip";
constexpr u32 kItemMaterialKind = 1;

// Brand 2 paints the palette instead of filtering it and counts nothing.
bool PaintsInsteadOfFiltering()
{
    // Without application services the answer is false, which leaves counting possible.
    const ApplicationServices* application = ApplicationServices::Get();
    return application && application->IsBrontelBrand();
}


// Null when the item has no augmentation of this name and also when the one it has is of another
// type.
StandardTextTooltipAugmentation* TooltipOf(Control& item)
{
    RefPointer<ControlAugmentation> augmentation;
    if (!item.GetAugmentation(String(kTooltipName), augmentation))
        return nullptr;
    return dynamic_cast<StandardTextTooltipAugmentation*>(augmentation.Get());
}

} // namespace

void BrickPaletteControl::FiltersChanged()
{
    UpdateBrickCountTracking();
    RebuildLayout();
}

void BrickPaletteControl::SetFilter(const BrickFilter* added)
{
    // Null returns before the layout is touched, while the two removers refresh even then.
    if (!added)
        return;
    filter->SetFilter(added);
    if (added->GetKind() == BrickFilter::BagKind)
        boxFilter->SetFilter(added);
    FiltersChanged();
}

void BrickPaletteControl::RemoveFiltersOfKind(const BrickFilter* removed)
{
    if (removed)
    {
        filter->RemoveFiltersOfKind(removed);
        if (removed->GetKind() == BrickFilter::BagKind)
            boxFilter->RemoveFilter(removed);
    }
    FiltersChanged();
}

void BrickPaletteControl::RemoveFilter(const BrickFilter* removed)
{
    if (removed)
    {
        filter->RemoveFilter(removed);
        if (removed->GetKind() == BrickFilter::BagKind)
            boxFilter->RemoveFilter(removed);
    }
    FiltersChanged();
}

void BrickPaletteControl::ClearFilters()
{
    filter->Clear();
    boxFilter->Clear();
    // Clear also drops the search text's filter, so it goes back in. SetBrickFilterDescription
    // only changes the text of this same object and relies on it being in the composite.
    filter->SetFilter(descriptionFilter.Get());
    FiltersChanged();
}

void BrickPaletteControl::SetBrickFilterDescription(const String& text)
{
    descriptionFilter->SetText(text);
    FiltersChanged();
}

bool BrickPaletteControl::CountingWanted() const
{
    // All conditions must hold: the preference is on, the active filter has quantities to count
    // against, and the palette is not of the painting kind.
    return showBrickCounts && filter && filter->IsCountable() && !PaintsInsteadOfFiltering();
}

void BrickPaletteControl::UpdateBrickCountTracking()
{
    const bool wanted = CountingWanted();
    // Already connected: the filter may have changed the quantities, so the badges are
    // recalculated at once.
    if (wanted && BrickConnectSceneControlObserver::GetSubject())
    {
        UpdateBrickCounts();
        return;
    }
    // Not connected yet. OnConnect starts the tracking, and the numbers are then written from
    // OnUsedBricksChanged. Without a scene view nothing happens until the next call.
    if (wanted)
    {
        if (BrickConnectSceneControl* view = sceneManager ? sceneManager->GetSceneControl() : nullptr)
            BrickConnectSceneControlObserver::Connect(view);
        return;
    }
    BrickConnectSceneControlObserver::Disconnect();
}

void BrickPaletteControl::OnConnect(BrickConnectSceneControl* view)
{
    view->SetTrackUsedDesigns(true);
}

void BrickPaletteControl::OnDisconnect(BrickConnectSceneControl* view)
{
    view->SetTrackUsedDesigns(false);
    HideBrickCounts();
}

void BrickPaletteControl::OnUsedBricksChanged()
{
    UpdateBrickCounts();
}

void BrickPaletteControl::UpdateBrickCounts()
{
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    // No subject means that counting is off, so there is nothing to subtract.
    if (!view)
        return;
    for (const RefPointer<BricksControl>& item : items)
    {
        // The first brick stands for the whole item.
        const BrickPalette::Brick* brick = FirstPaletteBrick(*item);
        if (!brick || !filter->Accepts(brick))
            continue;
        // Both counts are made signed before subtracting, because a model can use more bricks than
        // the bag holds: 3 in the bag and 5 used give -2, where unsigned arithmetic would wrap to
        // 4294967294.
        const s32 left = static_cast<s32>(filter->GetQuantity(brick)) -
                         static_cast<s32>(view->GetUsedBrickCount(const_cast<BrickPalette::Brick*>(brick)));
        BrickCountBadge::Show(item.Get(), left);
    }
}

void BrickPaletteControl::HideBrickCounts()
{
    for (const RefPointer<BricksControl>& item : items)
        BrickCountBadge::Hide(item.Get());
}

String BrickPaletteControl::TooltipText(const BrickPalette::Brick& brick) const
{
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    if (extendedTooltips)
        return GetBrickDescription(database, &brick);
    // The design id is signed and a negative one means no design, so it is tested before the cast;
    // such a brick gets an empty text.
    return database && brick.GetDesignID() >= 0
               ? database->GetDesignName(static_cast<u32>(brick.GetDesignID()))
               : String();
}

void BrickPaletteControl::UpdateTooltips()
{
    for (const RefPointer<BricksControl>& item : items)
    {
        const BrickPalette::Brick* brick = FirstPaletteBrick(*item);
        if (!brick)
            continue;
        const String text = TooltipText(*brick);
        // An existing tooltip is given the new text, so repeated updates do not pile up
        // augmentations on the item.
        if (StandardTextTooltipAugmentation* tooltip = TooltipOf(*item))
            tooltip->SetText(text);
        else
            Make<StandardTextTooltipAugmentation>(item.Get(), text);
    }
}

void BrickPaletteControl::OnConnect(Preferences* preferences)
{
    ReadBoolPreference(preferences, kExtendedTooltipKey, extendedTooltips);
    ReadBoolPreference(preferences, kBrickCountsKey, showBrickCounts);
}

void BrickPaletteControl::OnPreferenceChanged(const String& key)
{
    Preferences* preferences = PreferencesObserver::GetSubject();
    if (IsPreferenceKey(key, kExtendedTooltipKey))
    {
        ReadBoolPreference(preferences, kExtendedTooltipKey, extendedTooltips);
        UpdateTooltips();
    }
    else if (IsPreferenceKey(key, kSortKey))
        RebuildLayout();
    else if (IsPreferenceKey(key, kBrickCountsKey))
    {
        // The member must be read before the tracking is updated, since CountingWanted decides
        // from it.
        ReadBoolPreference(preferences, kBrickCountsKey, showBrickCounts);
        UpdateBrickCountTracking();
    }
}

void BrickPaletteControl::SetMaterial(u32 materialId)
{
    // Looked up once and shared by the items, while the id goes into their brick records.
    Material* material = sceneManager ? sceneManager->GetMaterial(materialId, kItemMaterialKind) : nullptr;
    for (const RefPointer<BricksControl>& item : items)
        item->SetMaterialForAll(material, materialId);
    // No redraw is requested from within a drawing pass.
    if (!GetManager()->IsDrawing())
        Invalidate(false);
}

} // namespace VARO
