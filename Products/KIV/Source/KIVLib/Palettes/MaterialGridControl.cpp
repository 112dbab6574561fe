/*
 * Builds a pop-up of colour swatches from a grid of material IDs and reports the one that is
 * clicked. SetMaterialGrid drops the old content and has AddGroup stack a header, a separator and
 * a matrix of cells for each filled set of rows. CreateSkin must succeed first, since a grid is
 * ignored while there is no array layout. The control observes that layout to follow its size and
 * the cells to hear clicks; while shown it also observes the manager, so that a press outside
 * hides it. The swatch map and selectedItem are plain pointers into the current content and are
 * reset with it.
 */
#include "KIVLib/Palettes/MaterialGridControl.h"

#include "Base/Geometry/Rect.h"
#include "Base/String.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/RenderControl.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr u32 kGridStyle = Control::StyleVisible | Control::StyleEnabled;
constexpr u32 kAutoSizeBoth = 2;
constexpr float kSeparatorOffset = -5.0f;
// A piece 3 wide and 5 high; AddGroup gives the separator this size, and its horizontal anchors
// then stretch it.
const Rect kSeparator(Vector2(169.0f, 393.0f), 3.0f, 5.0f);
// Anchor codes: 1 near, 2 middle, 3 far; y in bits 4 and 5 of packed codes.

} // namespace

MaterialGridControl::MaterialGridControl(ControlManager* owner, BrickDatabase* database)
    : KIVPopUpControl(owner), brickDatabase(database)
{
}

MaterialGridControl::~MaterialGridControl()
{
    groupControls.Clear();
    itemsByMaterial.Clear();
    arrayLayout = nullptr;
}

void MaterialGridControl::FinalRelease()
{
    Grids::FinalRelease();
    ControlManagerObserver::Disconnect();
    // Each disconnect shortens the subject list, so the loop ends once the layout and the cells
    // are let go.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    KIVPopUpControl::FinalRelease();
}

bool MaterialGridControl::CreateSkin(Control* parentControl, Control* afterSibling)
{
    if (!KIVPopUpControl::CreateSkin(parentControl, afterSibling))
        return false;
    arrayLayout = Make<ArrayLayoutControl>(GetManager());
    if (!arrayLayout->Create(this, nullptr, kGridStyle, Rect(), 0, false))
    {
        // A null layout is what makes SetMaterialGrid return early, so a half-made one must not
        // stay.
        arrayLayout = nullptr;
        return false;
    }
    arrayLayout->SetColumnMode(false);
    arrayLayout->SetAutoSizeMode(kAutoSizeBoth);
    arrayLayout->SetSpacing(kGroupSpacing);
    arrayLayout->SetLeadingMargin(0.0f);
    arrayLayout->SetTrailingMargin(0.0f);
    // The layout resizes itself as groups come and go; this connection lets
    // OnChildRectangleChanged fit the pop-up around it.
    ControlObserver::Connect(arrayLayout.Get());
    SetEnable(true);
    SetTransparent(true);
    SetHittable(true);
    SetInteractionFlags(InteractionMouse);
    return true;
}

float MaterialGridControl::MatrixWidthFor(u32 columns)
{
    // The last column has no gap after it: 3 columns give 3 * 44 - 10 = 122, which is three
    // swatches of 34 and two gaps of 10. With 0 columns the result would be -10, hence the lower
    // limit.
    return std::max(static_cast<float>(columns) * kCellPitch - kCellSpacing, 0.0f);
}

void MaterialGridControl::SetMaterialGrid(const MaterialGrid& grid, unsigned bottomSpacing)
{
    if (!arrayLayout)
        return;
    // Both hold plain pointers to swatches that are about to go, so they are emptied before the
    // containers are released.
    selectedItem = nullptr;
    itemsByMaterial.Clear();
    // Leave the old swatches and containers; the array layout stays watched.
    const BasicArray<Control*> watched = ControlObserver::GetSubjects();
    // The loop walks a copy, because Disconnect changes the subject list itself.
    for (Control* control : watched)
        if (control != arrayLayout.Get())
            ControlObserver::Disconnect(control);
    arrayLayout->RemoveControls();
    // Just the containers and the spacer are children of the layout. Headers, separators and
    // matrices hang from their container and leave with it.
    for (const RefPointer<Control>& control : groupControls)
        if (control->GetParent() == arrayLayout.Get())
            control->SetParent(nullptr, nullptr);
    groupControls.Clear();

    AddGroup(grid.solidRows, "SolidColorHeader");
    AddGroup(grid.transparentRows, "TransparentColorHeader");
    AddGroup(grid.metallicRows, "MetallicColorHeader");
    AddGroup(grid.legacyRows, "LegacyColorHeader");

    if (bottomSpacing != 0)
    {
        const RefPointer<Control> spacer = Make<Control>(GetManager());
        spacer->Create(arrayLayout.Get(), nullptr, kGridStyle,
                       Rect(Vector2(0.0f, 0.0f), 0.0f, float(bottomSpacing)), 0, false);
        // Created 0 wide, the spacer gets its width from these anchors; bottomSpacing sets the
        // height alone.
        spacer->SetAxisMarginAnchors(0, 0.0f, 0.0f, arrayLayout.Get());
        groupControls.Append(spacer);
        arrayLayout->AddControl(spacer.Get());
    }
    FitToChildren(true, true, true, true);
}

// Puts one titled block into a container of its own: the header at the top left, the matrix below
// it, and the separator on the header's line. Nothing is added for a group without rows, not even
// the title.
void MaterialGridControl::AddGroup(const MaterialGrid::Rows& rows, const char* headerKey)
{
    if (rows.IsEmpty())
        return;
    ControlManager* owner = GetManager();
    const RefPointer<Control> container = Make<Control>(owner);
    container->Create(arrayLayout.Get(), nullptr, kGridStyle, Rect(), InteractionMouse, true);

    const RefPointer<RenderControl> header = Make<RenderControl>(owner);
    header->OnCreate();
    header->Create(container.Get(), nullptr, kGridStyle, Rect(), 0, false);
    ControlKitServices* services = ControlKitServices::Get();
    header->SetFont(services ? services->GetFont(kHeaderFont) : nullptr);
    header->SetText(LocalizedString(String(headerKey)).GetText());
    header->SetTransparent(true);
    header->ResizeToFitText(0);
    // The text decides the width only; the fixed height starts the matrix equally far down in each
    // group.
    header->SetSize(Vector2(header->GetSize().x, kHeaderHeight));

    u32 columns = 0;
    // The longest row sets the number of columns for the whole group.
    for (const BasicArray<u32>& row : rows)
        columns = std::max(columns, row.GetSize());
    const RefPointer<MatrixLayoutControl> matrix = Make<MatrixLayoutControl>(owner);
    matrix->Create(container.Get(), nullptr, kGridStyle,
                   Rect(Vector2(0.0f, 0.0f), MatrixWidthFor(columns), 0.0f), InteractionMouse, true);
    matrix->SetMatrixSize(itemSize);
    matrix->SetSpacing(kCellSpacing);
    matrix->SetPositionAnchors(Control::AlignNear | (Control::AlignNear << 4),
                               Control::AlignNear | (Control::AlignFar << 4), 0.0f, 0.0f, header.Get());

    const RefPointer<RenderControl> separator = Make<RenderControl>(owner);
    separator->OnCreate();
    separator->Create(container.Get(), nullptr, kGridStyle, Rect(), 0, false);
    if (const RefPointer<Texture> skin = LoadSkinPicture(ControlKitServices::SkinPicture, owner))
        separator->SetImage(skin.Get(), &kSeparator);
    separator->SetSize(kSeparator.GetSize());
    separator->SetAnchor(1, Control::AlignMiddle, Control::AlignMiddle, 0.0f, header.Get());
    // Reaches from the right edge of the header to the right edge of the matrix, so the matrix has
    // to exist before this anchor is set.
    separator->SetAnchorRange(0, Control::AlignNear, Control::AlignFar, kSeparatorOffset, header.Get(),
                              Control::AlignFar, Control::AlignFar, 0.0f, matrix.Get());

    for (const BasicArray<u32>& row : rows)
    {
        // Short rows are padded with ID 0, because the matrix gets its cells one after another and
        // the next row would otherwise move up into the gap. Rows of 5 and 3 IDs make 10 cells,
        // the last two empty.
        for (u32 column = 0; column < columns; ++column)
        {
            const u32 id = column < row.GetSize() ? row[column] : 0;
            matrix->AddControl(CreateCell(id, matrix.Get()).Get());
        }
    }
    // Read after the cells are in, as the matrix was created with height 0. Position plus size is
    // its bottom right corner, so the container covers the header above it too.
    container->SetSize(matrix->GetPosition() + matrix->GetSize());
    arrayLayout->AddControl(container.Get());
    groupControls.Append(container);
    groupControls.Append(RefPointer<Control>(header.Get()));
    groupControls.Append(RefPointer<Control>(separator.Get()));
    groupControls.Append(RefPointer<Control>(matrix.Get()));
}

RefPointer<Control> MaterialGridControl::CreateCell(u32 materialID, Control* matrix)
{
    RefPointer<Control> cell;
    if (materialID == 0)
    {
        // Not hittable: a click on an empty cell lands on the matrix.
        cell = Make<Control>(GetManager());
        cell->Create(matrix, nullptr, kGridStyle, Rect(Vector2(0.0f, 0.0f), itemSize.x, itemSize.y), 0,
                     false);
    }
    else
    {
        const RefPointer<MaterialItemControl> swatch = Make<MaterialItemControl>(GetManager(), brickDatabase);
        swatch->OnCreate();
        swatch->Create(matrix, nullptr, kGridStyle, Rect(Vector2(0.0f, 0.0f), itemSize.x, itemSize.y), 0,
                       true);
        // Comes after OnCreate, which loads the sheet that the swatch's picture is taken from.
        swatch->SetMaterialID(materialID);
        swatch->SetHighlightOnHover(true);
        // If a material occurs twice in the grid, the later swatch replaces the earlier one here;
        // both can still be clicked.
        itemsByMaterial[materialID] = swatch.Get();
        cell = swatch;
    }
    cell->SetSize(itemSize);
    ControlObserver::Connect(cell.Get());
    cell->SetInteractionFlags(InteractionMouse);
    return cell;
}

MaterialItemControl* MaterialGridControl::GetSwatch(u32 materialID) const
{
    MaterialItemControl* const* found = itemsByMaterial.Lookup(materialID);
    return found ? *found : nullptr;
}

void MaterialGridControl::SetSelectedMaterial(u32 materialID)
{
    if (selectedItem)
        selectedItem->SetSelected(false);
    // An ID that has no swatch, such as 0, gives null and so just removes the old mark.
    selectedItem = GetSwatch(materialID);
    if (selectedItem)
        selectedItem->SetSelected(true);
}

void MaterialGridControl::OnChildRectangleChanged(Control* control)
{
    // The cells report to this observer as well; only the layout decides the size.
    if (!control || control != arrayLayout.Get())
        return;
    arrayLayout->SetPosition(Vector2(kBorder, kBorder));
    // A layout of 210 by 300 makes the pop-up 250 by 340, with a border of 20 on each side.
    SetSize(arrayLayout->GetSize() + Vector2(2.0f * kBorder, 2.0f * kBorder));
}

void MaterialGridControl::OnItemClicked(Control* sender, const Vector2& /*position*/, int button)
{
    if (button != Control::PrimaryButton)
        return;
    // Observed controls that are not swatches, such as empty cells, skip the choice but still
    // close the pop-up below.
    if (auto* swatch = dynamic_cast<MaterialItemControl*>(sender))
    {
        if (selectedItem)
            selectedItem->SetSelected(false);
        // The mark is moved before the notification, so observers that ask for the selected item
        // get the new one.
        selectedItem = swatch;
        selectedItem->SetSelected(true);
        Grids::Notify(&MaterialGridControlObserver::OnMaterialSelected, swatch->GetMaterialID());
    }
    SetVisible(false);
}

void MaterialGridControl::OnManagerMousePressedAt(const Vector2& point)
{
    // Walks from the control under the point up through its parents. A press on any descendant
    // arrives at this control and is left alone; one that hits nothing, or another branch, closes
    // the pop-up.
    for (Control* control = GetManager()->GetControlAt(point); control; control = control->GetParent())
    {
        if (control == this)
            return;
    }
    SetVisible(false);
}

void MaterialGridControl::OnShown()
{
    // Disconnecting first keeps a repeated show from connecting twice.
    ControlManagerObserver::Disconnect();
    ControlManagerObserver::Connect(GetManager());
}

void MaterialGridControl::OnHidden()
{
    ControlManagerObserver::Disconnect();
}

void MaterialGridControl::OnRectangleChanged(Control* control, const Vector2& /*oldPosition*/, const Vector2& /*oldSize*/)
{
    OnChildRectangleChanged(control);
}

void MaterialGridControl::OnMouseClicked(Control* control, const Vector2& point, int button)
{
    OnItemClicked(control, point, button);
}

void MaterialGridControl::OnManagerMousePressed(const Vector2& rootPosition, u32 /*button*/)
{
    OnManagerMousePressedAt(rootPosition);
}

} // namespace VARO
