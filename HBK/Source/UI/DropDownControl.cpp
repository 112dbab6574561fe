/*
 * Builds a drop-down from three child controls, a field, an arrow button and a list pane, and
 * observes them together with the added items. A press on one of these arrives in
 * OnControlPressed: an item closes the list and is reported as the selection, while the other
 * three open or close the list. Presses elsewhere come through the manager's observer and close an
 * open list. Create has to come before AddItem, which does nothing until the list exists.
 */
#include "UI/DropDownControl.h"

#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

// Lacks the visible style, so the list starts closed.
constexpr u32 Hidden = Control::StyleEnabled | Control::StyleActive;
constexpr u32 FieldFont = 3;
constexpr int Centred = 2;
const Vector2 FieldSize(125, 22);
const Rect FieldRegion(Vector2(45, 437), 6, 22);
// Border widths add up to the width of the picture region: 4 + 1 + 1 is the 6 of FieldRegion, and
// 7 + 0 + 17 below is the 24 of ListRegion.
const float FieldWidths[3] = {4, 1, 1};
const float FieldHeights[3] = {22, 0, 0};
const Vector2 ArrowSize(16, 22);
// Indexed by button state, in the order CreateButton walks them.
const Vector2 ArrowCorners[ButtonControl::StateCount] = {Vector2(44, 367), Vector2(64, 367), Vector2(44, 391),
                                                         Vector2(64, 391)};
const Rect ListRegion(Vector2(45, 520), 24, 178);
const float ListWidths[3] = {7, 0, 17};
const float ListHeights[3] = {12, 0, 12};
// The pane's right edge stands this far left of the arrow's.
constexpr float ListRightInset = 7.0f;
constexpr u32 RowsPerColumn = 8;
constexpr float ItemMargin = 5.0f;
constexpr float ListGrowth = 12.0f;
// Anchor codes: x in bits 0 and 1, y in bits 4 and 5; 1 near, 3 far.
constexpr u32 TopRightCodes = 0x13;
constexpr int AxisX = 0;
constexpr int AxisY = 1;

} // namespace

DropDownControl::DropDownControl(ControlManager* owner, bool reselectionNotifies)
    : RenderControl(owner), notifyReselection(reselectionNotifies)
{
}

DropDownControl::~DropDownControl() = default;

void DropDownControl::FinalRelease()
{
    ControlManagerObserver::Disconnect();
    // Takes the last subject each time instead of iterating, because disconnecting alters the list
    // being read; the loop relies on every Disconnect shortening it.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    NotifierT<DropDownControl, DropDownControlObserver>::DetachAllObservers();
    RenderControl::FinalRelease();
}

bool DropDownControl::Create(Control* newParent, Control* insertAfter, const Vector2& topLeft)
{
    if (!RenderControl::OnCreate() ||
        !Control::Create(newParent, insertAfter, Control::StyleShown, Rect(topLeft, 0, 0), 0, true))
        return false;
    ControlKitServices* services = ControlKitServices::Get();
    // The manager need not be a rendering one; the texture is then requested with a null renderer.
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> skin =
        services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    // The order matters: the list is anchored to the button, so the button must exist first.
    if (!skin || !CreateField(skin.Get()) || !CreateButton(skin.Get()) || !CreateList(skin.Get()))
        return false;
    // Connected only once all parts exist, so a failed creation does not listen to the manager.
    ControlManagerObserver::Connect(GetManager());
    // The field's 125 beside the arrow's 16 makes 141 by 22, if both keep the sizes they were
    // given.
    SetSize(Vector2(field->GetSize().x + button->GetSize().x, button->GetSize().y));
    return true;
}

bool DropDownControl::CreateField(Texture* skin)
{
    field = Make<RenderControl>(GetManager());
    if (!field->OnCreate() ||
        !field->Create(this, nullptr, Control::StyleShown, Rect(), InteractionMouse, false))
        return false;
    field->SetImage(skin, &FieldRegion);
    field->SetSize(FieldSize);
    field->SetFrameBorders(FieldWidths, FieldHeights, true);
    field->SetDrawImageAsFrame(true);
    if (ControlKitServices* services = ControlKitServices::Get())
        field->SetFont(services->GetFont(FieldFont));
    field->SetTextAlignment(Centred, Centred);
    ControlObserver::Connect(field.Get());
    return true;
}

bool DropDownControl::CreateButton(Texture* skin)
{
    button = Make<ButtonControl>(GetManager());
    if (!button->Create(this, nullptr, Control::StyleShown, Rect(ArrowSize), InteractionMouse, true))
        return false;
    for (u32 index = 0; index < ButtonControl::StateCount; ++index)
    {
        // Starts from a copy of the existing description, so fields other than texture and
        // rectangle keep their values.
        ButtonControl::StateDescription description = *button->GetStateDescription(static_cast<int>(index));
        description.texture = skin;
        description.imageRect = Rect(ArrowCorners[index], ArrowSize);
        button->SetStateDescription(static_cast<int>(index), description);
    }
    // 0x13 splits into x code 3, far, and y code 1, near: the top right corner.
    button->SetPositionAnchors(TopRightCodes, TopRightCodes, 0.0f, 0.0f, nullptr);
    ControlObserver::Connect(button.Get());
    return true;
}

bool DropDownControl::CreateList(Texture* skin)
{
    list = Make<RenderControl>(GetManager());
    if (!list->OnCreate())
        return false;
    list->SetImage(skin, &ListRegion);
    list->SetFrameBorders(ListWidths, ListHeights, true);
    list->SetDrawImageAsFrame(true);
    if (!list->Create(this, nullptr, Hidden, Rect(), 0, false))
        return false;
    list->SetAnchor(AxisX, Control::AlignFar, Control::AlignFar, ListRightInset, button.Get());
    // The list's near side is tied to the button's far side, so the pane opens directly below the
    // arrow.
    list->SetAnchor(AxisY, Control::AlignNear, Control::AlignFar, 0.0f, button.Get());
    ControlObserver::Connect(list.Get());
    return true;
}

void DropDownControl::AddItem(Control* item)
{
    if (!item || !list)
        return;
    // The counted pointer keeps the item alive for as long as it is in this array.
    items.Append(RefPointer<Control>(item));
    item->SetParent(list.Get(), nullptr);
    ControlObserver::Connect(item);
    LayOutList();
}

void DropDownControl::LayOutList()
{
    // All items share one cell as large as the widest and the tallest of them, which keeps the
    // columns aligned.
    Vector2 cell;
    for (const RefPointer<Control>& item : items)
    {
        cell.x = std::max(cell.x, item->GetSize().x);
        cell.y = std::max(cell.y, item->GetSize().y);
    }
    for (u32 index = 0; index < items.GetSize(); ++index)
    {
        // Columns fill downwards: with cells of 60 by 20, index 9 falls in column 1, row 1, and is
        // placed at (65, 25).
        const float column = static_cast<float>(index / RowsPerColumn);
        const float row = static_cast<float>(index % RowsPerColumn);
        items[index]->SetPosition(Vector2(column * cell.x + ItemMargin, row * cell.y + ItemMargin));
    }
    list->FitToChildren(false, false, true, true);
    // Added to a freshly fitted size, so laying out again after each new item does not pile up the
    // growth.
    list->SetSize(list->GetSize() + Vector2(ListGrowth, ListGrowth));
}

void DropDownControl::SetText(const String& newText)
{
    fieldText = newText;
    if (field)
        field->SetText(newText);
}

void DropDownControl::SetListParent(Control* newParent)
{
    if (list && newParent)
        list->SetParent(newParent, nullptr);
}

int DropDownControl::IndexOfItem(const Control* control) const
{
    // An item added twice is reported under its first index.
    for (u32 index = 0; index < items.GetSize(); ++index)
    {
        if (items[index].Get() == control)
            return static_cast<int>(index);
    }
    return -1;
}

void DropDownControl::OnMousePressed(Control* control, const Vector2&, int)
{
    OnControlPressed(control);
}

void DropDownControl::OnControlPressed(Control* sender)
{
    const int index = IndexOfItem(sender);
    if (index >= 0)
    {
        // Closed before observers are told, and also when the same item is picked again without a
        // notification.
        CloseList();
        if (index == selectedIndex && !notifyReselection)
            return;
        // Stored ahead of the notification, so an observer asking for the selection finds the new
        // one.
        selectedIndex = index;
        NotifierT<DropDownControl, DropDownControlObserver>::Notify(
            &DropDownControlObserver::OnDropDownItemSelected, sender, index);
        return;
    }
    if (sender && (sender == button.Get() || sender == field.Get() || sender == list.Get()))
        ToggleList();
}

void DropDownControl::ToggleList()
{
    // The parent is asked for each time, because SetListParent may have moved the list out of the
    // drop-down.
    if (Control* listParent = list->GetParent())
    {
        // The list is made its parent's last child, unless it already is; it must not be moved
        // after itself.
        if (listParent->GetLastChild() != list.Get())
            list->MoveAfterSibling(listParent->GetLastChild());
    }
    list->SetVisible(!list->IsVisible());
}

void DropDownControl::CloseList()
{
    if (list)
        list->SetVisible(false);
}

void DropDownControl::OnManagerMousePressed(const Vector2& point, u32)
{
    OnManagerMousePressed(point);
}

void DropDownControl::OnManagerMousePressed(const Vector2& point)
{
    if (!IsOpen())
        return;
    Control* hit = GetManager()->GetControlAt(point);
    // Presses on these parts are left to OnControlPressed; closing here as well could make its
    // toggle open the list again.
    if (hit == button.Get() || hit == list.Get() || hit == field.Get())
        return;
    // The press may land on a child inside an item, so the search climbs through the parents. With
    // no control under the point the loop is skipped and the list closes.
    for (Control* control = hit; control; control = control->GetParent())
    {
        if (IndexOfItem(control) >= 0)
            return;
    }
    CloseList();
}

} // namespace VARO
