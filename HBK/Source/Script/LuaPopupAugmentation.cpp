/*
 * Shows and hides a control as a pop-up. A script binds an augmentation to the control, which is
 * hidden on attaching and shown again by PopupChildAlign. OnShown then connects to the control's
 * manager and OnHidden disconnects from it, so the mouse and modal handlers matter only between
 * the two. The owner named in the layout is observed through the same control handlers, which
 * compare the sender to tell it from the pop-up.
 */
#include "Script/LuaPopupAugmentation.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaValueConversions.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

int CreatePopupAugmentation(lua_State* state)
{
    // Checked while no RefPointer is alive: a Lua error unwinds with longjmp and would skip its
    // destructor.
    Control* control = LuaControlAugmentation::CheckCreateArguments(state);
    const RefPointer<LuaPopupAugmentation> popup = Make<LuaPopupAugmentation>();
    LuaControlAugmentation::BindSelf(state, popup.Get());
    popup->AttachToControl(control, String(LuaPopupAugmentation::AugmentationName));
    return 0;
}

int PopupChildAlign(lua_State* state)
{
    LuaPopupAugmentation* popup = LuaCheckBoundObject<LuaPopupAugmentation>(state, 1);
    Control* frame = LuaControl::CheckBoundControlArg(state, 2);
    Control* anchor = LuaControl::CheckBoundControlArg(state, 3);
    popup->PopupChildAlign(frame, anchor);
    return 0;
}

const luaL_Reg popupAugmentationMethods[] = {
    {"Create", CreatePopupAugmentation},
    {"PopupChildAlign", PopupChildAlign},
    {nullptr, nullptr},
};

} // namespace

LuaPopupAugmentation::LuaPopupAugmentation() : ControlAugmentationControlObserver(String(AugmentationName)) {}

void LuaPopupAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "PopupAugmentation", "ControlAugmentation", popupAugmentationMethods);
}

void LuaPopupAugmentation::FinalRelease()
{
    ControlManagerObserver::Disconnect();
    ControlAugmentationControlObserver::FinalRelease();
}

void LuaPopupAugmentation::OnUnbind()
{
    // Detaching can drop the last counted reference to this object, so one is held until the
    // method ends.
    const RefPointer<LuaPopupAugmentation> keepAlive(this);
    DetachFromControl();
}

bool LuaPopupAugmentation::AttachToControl(Control* target, const String& augmentationName)
{
    if (!ControlAugmentationControlObserver::Attach(target, augmentationName))
        return false;
    // Stored before the control is hidden, so that an OnHidden raised by the next line already
    // recognises its sender as the pop-up. A refused attach changes neither pointer nor
    // visibility.
    popupControl = target;
    target->SetVisible(false);
    return true;
}

void LuaPopupAugmentation::DetachFromControl()
{
    ControlManagerObserver::Disconnect();
    // Cleared before Detach, so that notifications sent while detaching no longer match a pop-up.
    popupControl = nullptr;
    ControlAugmentationControlObserver::Detach();
}

void LuaPopupAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaPopupAugmentation> keepAlive(this);
    LuaLayout::Load(node, context);
    String path;
    // Without the attribute the present owner stays; an empty path removes it.
    if (!node.GetAttribute("owner", path))
        return;
    // When the pop-up is its own owner the connection stays, because the augmentation needs that
    // control's notifications anyway.
    if (owner != nullptr && owner != popupControl)
        ControlObserver::Disconnect(owner);
    owner =
        path.IsEmpty() ? nullptr : LuaControl::ControlOfValue(LuaLookup(context.GetCurrentObject(), path));
    if (owner == nullptr)
        return;
    ControlObserver::Connect(owner);
    // An owner that was hidden before the connection sends no OnHidden for it, so the pop-up is
    // brought in line here.
    if (popupControl != nullptr && !owner->IsEffectivelyVisible())
        popupControl->SetVisible(false);
}

void LuaPopupAugmentation::PopupChildAlign(Control* frame, Control* anchor)
{
    if (popupControl == nullptr)
        return;
    popupControl->MoveAfterSibling(nullptr);
    popupControl->SetVisible(true);
    // The anchor's origin in frame coordinates is added to the present position: an anchor at (10,
    // 20) in the frame moves a pop-up from (5, 5) to (15, 25). The anchor must not be null.
    const Vector2 offset = anchor->ConvertPointTo(frame, Vector2());
    popupControl->SetPosition(popupControl->GetPosition() + offset);
    popupControl->MoveInsideParent();
}

void LuaPopupAugmentation::OnShown(Control* sender)
{
    if (sender == popupControl && sender->GetManager() != nullptr)
        ControlManagerObserver::Connect(sender->GetManager());
}

void LuaPopupAugmentation::OnHidden(Control* sender)
{
    // Hiding the pop-up for its owner brings a second OnHidden with the pop-up as sender, and that
    // one ends the manager connection.
    if (sender == owner && popupControl != nullptr)
        popupControl->SetVisible(false);
    if (sender == popupControl)
        ControlManagerObserver::Disconnect();
}

void LuaPopupAugmentation::OnDisconnected(Control* sender)
{
    // Either control may go away before the augmentation does.
    if (sender == owner)
        owner = nullptr;
    // While GetControl still returns the sender, the augmentation has its control and the pointer
    // is kept.
    if (sender == popupControl && GetControl() != sender)
    {
        ControlManagerObserver::Disconnect();
        popupControl = nullptr;
    }
}

bool LuaPopupAugmentation::ContainsRootPoint(const Vector2& rootPosition) const
{
    // Callers check popupControl for null first. The point must be in root coordinates, like the
    // absolute position.
    return Rect(popupControl->GetAbsolutePosition(), popupControl->GetSize()).Contains(rootPosition);
}

bool LuaPopupAugmentation::LiesInside(const Control* candidate) const
{
    // The pop-up itself does not count as inside, and neither does null, so moving onto no control
    // at all is a way out.
    return candidate != nullptr && candidate != popupControl && candidate->IsDescendantOf(popupControl);
}

void LuaPopupAugmentation::Hide()
{
    if (popupControl != nullptr)
        popupControl->SetVisible(false);
}

void LuaPopupAugmentation::OnManagerMouseMoved(const Vector2& rootPosition)
{
    if (popupControl == nullptr || ContainsRootPoint(rootPosition))
        return;
    const ControlManager* manager = ControlManagerObserver::GetSubject();
    const Control* mouseControl = manager != nullptr ? manager->GetMouseControl() : nullptr;
    // Keeps the pop-up open during a drag that began on one of its children and has left its
    // rectangle. A non-null mouseControl implies a non-null manager, so the manager needs no
    // further check.
    const bool holdsMouse =
        mouseControl != nullptr && (manager->IsMouseCaptured() || mouseControl->GetPressedButtons() != 0);
    if (holdsMouse && LiesInside(mouseControl))
        return;
    Hide();
}

void LuaPopupAugmentation::OnManagerMouseOverChanged(Control* /*oldControl*/, Control* newControl)
{
    const ControlManager* manager = ControlManagerObserver::GetSubject();
    if (popupControl == nullptr || manager == nullptr || ContainsRootPoint(manager->GetMousePosition()))
        return;
    // A descendant may reach beyond the pop-up's rectangle; the mouse moving onto it does not
    // close the pop-up.
    if (!LiesInside(newControl))
        Hide();
}

void LuaPopupAugmentation::OnManagerModalControl(bool /*modal*/, Control* /*modalControl*/)
{
    // The flag is not read, so a notification with modal false hides the pop-up as well.
    Hide();
}

} // namespace VARO
