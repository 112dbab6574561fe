/*
 * Runs a pop-up list of filter entries with a button below them that removes the filter again.
 * CreateSkin builds the grid and the button, SetFilterItems fills the grid and fits the pop-up
 * round it, and a click passes the entry's filter to the filter manager and hides the list. The
 * pop-up listens to the control manager only while shown, and uses that to close on a press
 * outside or when the mouse leaves. The first entry's filter is kept as a sample of the kind the
 * button removes.
 */
#include "KIVLib/Palettes/FilterControl.h"

#include "KIVLib/Palettes/FilterControlManager.h"
#include "KIVLib/Palettes/FilterItem.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/StandardTextTooltipAugmentation.h"
#include "UI/ToggleControl.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr const char* kButtonPicture = "Graphics/Icon_general02.png";
// Bottom-centre: x code 2, y code 3.
constexpr u32 kBottomCentre = 0x32;
// One left edge per button state, 138 apart in a single row of the picture; at a width of 130 this
// leaves 8 between neighbours.
const float kButtonLefts[ButtonControl::StateCount] = {3.0f, 141.0f, 279.0f, 417.0f};
constexpr float kButtonTop = 358.0f;
constexpr float kNoWidth = 0.00001f;

} // namespace

FilterControl::FilterControl(ControlManager* owner, FilterControlManager* manages)
    : KIVPopUpControl(owner), filterManager(manages)
{
}

FilterControl::~FilterControl()
{
    firstItemFilter = nullptr;
    matrix = nullptr;
    removeButton = nullptr;
}

void FilterControl::FinalRelease()
{
    StopObservingEverything();
    KIVPopUpControl::FinalRelease();
}

void FilterControl::StopObservingEverything()
{
    ControlManagerObserver::Disconnect();
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
}

bool FilterControl::CreateSkin(Control* parentControl, Control* insertAfter)
{
    if (!KIVPopUpControl::CreateSkin(parentControl, insertAfter))
        return false;
    // The base skin comes first because grid and button are created as children of the pop-up.
    return CreateMatrix() && CreateRemoveButton();
}

bool FilterControl::CreateMatrix()
{
    matrix = Make<MatrixLayoutControl>(GetManager());
    if (!matrix->Create(this, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    matrix->SetAnchor(Control::AxisVertical, 1, 1, -kMargin, nullptr);
    // The grid follows the pop-up's width with a margin on both sides; SetFilterItems depends on
    // this when it widens the pop-up to find a cell width.
    matrix->SetAxisMarginAnchors(Control::AxisHorizontal, -kMargin, kMargin, nullptr);
    return true;
}

bool FilterControl::CreateRemoveButton()
{
    const RefPointer<Texture> picture = LoadSkinPicture(kButtonPicture, GetManager());
    if (!picture)
        return false;
    removeButton = Make<ButtonControl>(GetManager());
    if (!removeButton->Create(this, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    for (u32 look = 0; look < ButtonControl::StateCount; ++look)
    {
        // Starting from the state's current description changes only the picture and its rectangle
        // and keeps the other settings.
        ButtonControl::StateDescription description =
            *removeButton->GetStateDescription(static_cast<int>(look));
        description.texture = picture;
        description.imageRect = Rect(Vector2(kButtonLefts[look], kButtonTop), kButtonWidth, kButtonHeight);
        removeButton->SetStateDescription(static_cast<int>(look), description);
    }
    removeButton->SetSize(Vector2(kButtonWidth, kButtonHeight));
    Make<StandardTextTooltipAugmentation>(removeButton.Get(),
                                          LocalizedString(String("REMOVEBOXFILTER")).GetText());
    if (ControlKitServices* services = ControlKitServices::Get())
        services->AddButtonClickSound(removeButton.Get());
    removeButton->SetPositionAnchors(kBottomCentre, kBottomCentre, 0.0f, kMargin, nullptr);
    ControlObserver::Connect(removeButton.Get());
    return true;
}

void FilterControl::SetFilterItems(const BasicArray<RefPointer<Control>>& items, const Vector2& cellSize)
{
    if (!matrix)
        return;
    // Entries of the previous filling are no longer heard.
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
        ControlObserver::Disconnect(it->Get());
    matrix->RemoveControls();
    firstItemFilter = nullptr;
    bool first = true;
    for (const RefPointer<Control>& item : items)
    {
        if (!item)
            continue;
        item->SetParent(matrix.Get(), nullptr);
        ControlObserver::Connect(item.Get());
        // Entries have to take part in mouse handling to be clicked; the flags they already have
        // are kept.
        item->SetInteractionFlags(item->GetInteractionFlags() | InteractionMouse);
        matrix->AddControl(item.Get());
        // Only the first non-null entry is looked at. If it is not a FilterItem, no sample is
        // stored and the remove button merely closes the list.
        if (first)
        {
            if (auto* filterItem = dynamic_cast<FilterItem*>(item.Get()))
                firstItemFilter = filterItem->GetFilter();
            first = false;
        }
    }
    const Vector2 button = removeButton ? removeButton->GetSize() : Vector2();
    Vector2 cell = cellSize;
    if (std::fabs(cell.x) < kNoWidth)
    {
        // The matrix takes its width from the pop-up: widen that first, at least to the button.
        SetSize(Vector2(std::max(matrix->GetSize().x, button.x) + 2.0f * kMargin, GetSize().y));
        // Read only after the resize, since the grid's width follows the pop-up's. With an empty
        // grid and a button 130 wide, the pop-up becomes 160 and the cells 130.
        cell.x = matrix->GetSize().x;
    }
    matrix->SetMatrixSize(cell);
    // Three margins are stacked in the height: above the grid, between grid and button, and below
    // the button. A grid of 200 by 300 with a button of 130 by 55 gives 230 by 400.
    SetSize(Vector2(std::max(matrix->GetSize().x, button.x) + 2.0f * kMargin,
                    matrix->GetSize().y + button.y + 3.0f * kMargin));
}

void FilterControl::SwitchAllItemsOff()
{
    if (!matrix)
        return;
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
        if (auto* toggle = dynamic_cast<ToggleControl*>(it->Get()))
            toggle->SetToggled(false);
}

void FilterControl::SelectFilterItem(Control* item)
{
    auto* filterItem = dynamic_cast<FilterItem*>(item);
    if (!filterItem)
        return;
    // Setting the filter or hiding may release the last outside reference, so the pop-up is held
    // until the end. Switching all entries off before toggling this one on leaves a single entry
    // marked.
    const RefPointer<FilterControl> keepAlive(this);
    SwitchAllItemsOff();
    if (filterManager)
        filterManager->SetFilter(filterItem->GetFilter());
    if (auto* toggle = dynamic_cast<ToggleControl*>(item))
        toggle->SetToggled(true);
    SetVisible(false);
}

void FilterControl::OnItemClicked(Control* sender, int button)
{
    if (button != Control::PrimaryButton)
        return;
    const RefPointer<FilterControl> keepAlive(this);
    // Done before the cases split, so that after the remove button no entry stays marked.
    SwitchAllItemsOff();
    if (sender == removeButton.Get())
    {
        // The stored filter only tells the manager which kind to remove; it need not be the one in
        // force.
        if (filterManager && firstItemFilter)
            filterManager->RemoveFiltersOfKind(firstItemFilter.Get());
        SetVisible(false);
        return;
    }
    SelectFilterItem(sender);
}

void FilterControl::OnMouseClicked(Control* sender, const Vector2& /*point*/, int button)
{
    OnItemClicked(sender, button);
}

// Null counts as outside, so a mouse over no control at all can close the list too.
bool FilterControl::LiesInside(const Control* control) const
{
    return control && (control == this || control->IsDescendantOf(this));
}

void FilterControl::OnShown()
{
    // Cleared on each showing, so a list that opens away from the mouse waits until the mouse has
    // been inside once.
    mouseWasInside = false;
    ControlManagerObserver::Connect(GetManager());
    KIVPopUpControl::OnShown();
}

void FilterControl::OnHidden()
{
    ControlManagerObserver::Disconnect();
    KIVPopUpControl::OnHidden();
}

// Closes only on the way out. A mouse that crosses other controls after opening changes nothing;
// once it has entered an entry, the next control outside the pop-up hides the list.
void FilterControl::OnMouseEnteredControl(Control* control)
{
    if (LiesInside(control))
    {
        mouseWasInside = true;
        return;
    }
    if (!mouseWasInside)
        return;
    mouseWasInside = false;
    SetVisible(false);
}

void FilterControl::OnManagerMouseDown(const Vector2& point)
{
    // The control under the press decides, not the pop-up's rectangle, so a press on a control
    // covering the pop-up counts as outside.
    if (!LiesInside(GetManager()->GetControlAt(point)))
        SetVisible(false);
}

void FilterControl::OnManagerMouseEnter(Control* control, const Vector2& /*localPoint*/)
{
    OnMouseEnteredControl(control);
}

void FilterControl::OnManagerMousePressed(const Vector2& rootPosition, u32 /*button*/)
{
    OnManagerMouseDown(rootPosition);
}

} // namespace VARO
