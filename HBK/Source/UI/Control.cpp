/*
 * Implements the node of the control tree: links to parent and siblings, inherited states,
 * geometry, drawing and events. A control holds its own visible, enabled and active flags, and the
 * effective ones are worked out from the parent and passed down the tree. Position and size
 * changes run through SetRectangle, which solves the anchors, marks what must be redrawn and lets
 * dependent controls follow. Drawing first refills outdated buffers with RenderBuffers, while
 * redraw marks climb towards the root through Invalidate. FinalRelease must cut all links to other
 * controls before the object goes.
 */
#include "UI/Control.h"

#include "Base/Assertions.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/Cursor.h"
#include "UI/PixelRounding.h"


namespace VARO {

// An ordinary control holds a count on the manager for its whole life. The destructor gives it
// back under the same condition, so a layer, which takes no count, must not release one.
Control::Control(ControlManager* owner) : manager(owner)
{
    VARO_ASSERT(manager != nullptr, "a control needs a manager");
    manager->AddRef();
}

Control::Control(ControlManager* owner, int layer) : manager(owner)
{
    VARO_ASSERT(manager != nullptr, "a control needs a manager");
    VARO_ASSERT(layer >= RootLayer && layer <= CursorLayer, "a layer index names no layer");
    state = LayerInitialStates;
    if (layer == RootLayer)
    {
        // The root's buffering is set directly, without SetInteractionFlags and its virtual
        // notification, as the object is still being constructed.
        interactionFlags |= InteractionBuffered;
        bufferActive = true;
    }
    // The layer must be stored before it is linked, because LinkAsLayer looks up layers through
    // the manager.
    manager->StoreLayer(layer, this);
    LinkAsLayer(layer);
}

Control::~Control()
{
    if (!IsLayer())
        manager->Release();
}

// Background last under the root, the cursor layer right after it.
void Control::LinkAsLayer(int layer)
{
    if (layer == RootLayer)
        return;
    // A layer created before the root exists stays without a parent.
    Control* root = manager->GetRootLayer();
    if (!root)
        return;
    // Children are drawn from first to last, so the place in the chain decides what covers what.
    // Without a linked background the cursor layer goes to the end.
    Control* background = manager->GetBackground();
    if (layer == CursorLayer && background && background != this && background->parent == root)
        LinkInto(root, background);
    else
        LinkInto(root, nullptr);
}

// The order matters: augmentations and observers go first, so that the later steps no longer
// notify them; then children, anchors and the control's own place in the tree. The manager is told
// last, because leaving the tree still asks it about focus, mouse and modality.
void Control::FinalRelease()
{
    // Handlers called below may hold the control for a moment; the count
    // must not reach zero a second time. The object goes anyway afterwards.
    AddRef();
    while (!augmentations.IsEmpty())
    {
        // The counted pointer keeps the augmentation alive through Detach, which is expected to
        // remove the entry. An entry that now belongs to another control is erased here instead,
        // or the loop would not advance.
        RefPointer<ControlAugmentation> first = augmentations.begin()->second;
        if (first->GetControl() == this)
            first->Detach();
        else
            augmentations.Erase(augmentations.begin());
    }
    // Observers leave last first, each told with OnDisconnected.
    NotifierT::FinalRelease();

    // Each call unlinks the last child, so the loop works backwards until none is left. The
    // children are set loose, not destroyed here.
    while (lastChild)
    {
        if (lastChild->IsLayer())
            lastChild->DetachLayer();
        else
            lastChild->SetParent(nullptr, nullptr);
    }

    // Despite its name, an edge's dependent field holds the control the edge reads from. It is
    // cleared before UpdateAnchoring so that the other control resolves its anchors without this
    // one.
    while (!anchorDependents.IsEmpty())
    {
        Control* dependent = anchorDependents.GetFirst();
        for (AnchorEdge& edge : dependent->anchorEdges)
        {
            if (edge.dependent == this)
                edge.dependent = nullptr;
        }
        dependent->UpdateAnchoring(false);
        // A dependent whose edges read this control only through an ancestor
        // is still registered here; take it out directly.
        RemoveAnchorDependent(dependent);
    }
    for (AnchorEdge& edge : anchorEdges)
    {
        edge.dependent = nullptr;
        edge.commonAncestor = nullptr;
        edge.relativeToParent = false;
    }
    // RemoveAnchorDependent has to shorten this control's source list as well, since the loop runs
    // until that list is empty.
    while (!anchorSources.IsEmpty())
        anchorSources.GetFirst()->RemoveAnchorDependent(this);

    if (IsLayer())
        DetachLayer();
    else
        SetParent(nullptr, nullptr);
    manager->ForgetControl(this);
}

// Layers refuse SetParent; they leave the tree only when they go away.
void Control::DetachLayer()
{
    // Unlinking comes first: without a parent the three effective states turn false, and the
    // updates below pass that on to the children.
    if (parent)
        Unlink();
    UpdateEffectiveVisible();
    UpdateEffectiveEnabled();
    UpdateEffectiveActive();
    SetDetached();
    OnParentChanged();
}

bool Control::HitTest(const Vector2& point)
{
    // A hit tester decides alone; the hittable flag then plays no part.
    if (hitTester)
        return hitTester->HitTest(point);
    return IsHittable();
}

// ---- Events -------------------------------------------------------------

void Control::OnAttached()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnAttached(this); });
}

void Control::OnDetached()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnDetached(this); });
}

void Control::OnParentChanged()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnParentChanged(this); });
}

void Control::OnSiblingOrderChanged()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnSiblingOrderChanged(this); });
}

void Control::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    ForEachObserver(
        [&](ControlObserver* observer) { observer->OnRectangleChanged(this, oldPosition, oldSize); });
    // Observers hear of the change first, then anchored controls are solved again. An override
    // that leaves out this base method leaves those controls at their old place.
    ReapplyDependents();
}

void Control::OnScaleChanged(const Vector2& oldScale)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnScaleChanged(this, oldScale); });
    // The rectangle is requested again because a new scale can shift anchored edges. Passing true
    // makes dependents follow even if this rectangle comes out the same.
    SetRectangle(position, size, true);
}

void Control::OnShown()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnShown(this); });
}

void Control::OnHidden()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnHidden(this); });
}

void Control::OnEnabled()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnEnabled(this); });
}

void Control::OnDisabled()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnDisabled(this); });
}

bool Control::OnActivated()
{
    // With no observer the answer is yes. UpdateEffectiveActive takes the state back on a refusal.
    bool accepted = true;
    // The first refusal ends the notification.
    ForEachObserver([&](ControlObserver* observer) {
        if (accepted)
            accepted = observer->OnActivated(this);
    });
    return accepted;
}

void Control::OnDeactivated()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnDeactivated(this); });
}

void Control::OnMouseEnter(const Vector2& point)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseEnter(this, point); });
}

void Control::OnMouseLeave(const Vector2& point)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseLeave(this, point); });
}

void Control::OnMouseMoved(const Vector2& point)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseMoved(this, point); });
}

void Control::OnMousePressed(const Vector2& point, int button)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMousePressed(this, point, button); });
}

void Control::OnMouseReleased(const Vector2& point, int button)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseReleased(this, point, button); });
}

void Control::OnMouseClicked(const Vector2& point, int button)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseClicked(this, point, button); });
}

void Control::OnMouseDoubleClicked(const Vector2& point, int button)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseDoubleClicked(this, point, button); });
}

void Control::OnMouseWheel(int axis, float delta)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseWheel(this, axis, delta); });
}

void Control::OnMouseCaptured()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseCaptured(this); });
}

void Control::OnMouseCaptureLost()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnMouseCaptureLost(this); });
}

void Control::OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers)
{
    ForEachObserver([&](ControlObserver* observer) {
        observer->OnKeyboardFocusGained(this, byMouse, previousFocus, modifiers);
    });
}

void Control::OnKeyboardFocusLost(Control* newFocus)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnKeyboardFocusLost(this, newFocus); });
}

void Control::OnKeyPressed(KeyCode key, u32 modifiers, bool repeat)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnKeyPressed(this, key, modifiers, repeat); });
}

void Control::OnKeyReleased(KeyCode key, u32 modifiers)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnKeyReleased(this, key, modifiers); });
}

void Control::OnChar(u16 character, u32 modifiers, bool repeat)
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnChar(this, character, modifiers, repeat); });
}

bool Control::OnBufferingEnabled()
{
    // Works like OnActivated; on a refusal SetInteractionFlags switches buffering off again.
    bool accepted = true;
    ForEachObserver([&](ControlObserver* observer) {
        if (accepted)
            accepted = observer->OnBufferingEnabled(this);
    });
    return accepted;
}

void Control::OnBufferingDisabled()
{
    ForEachObserver([&](ControlObserver* observer) { observer->OnBufferingDisabled(this); });
}

void Control::Draw(ControlRenderContext& /*context*/)
{
    // Draws nothing itself but clears the redraw mark. An override must clear it too, or
    // RenderBuffers will refill a buffered control on every pass.
    SetState(StateNeedsRedraw, false);
}

void Control::DrawBuffer(ControlRenderContext& /*context*/) {}

void Control::BeginBufferRender(ControlRenderContext& /*context*/) {}

// ---- Creation and the tree ----------------------------------------------

bool Control::Create(Control* newParent, Control* after, u32 style, const Rect& rectangle, u32 flags,
                     bool hittable)
{
    // The keyboard focus style also sets the matching interaction flag, without which the focus
    // request at the end would have no basis. Flags are added to those already present; none is
    // removed.
    const u32 focusFlag = (style & StyleKeyboardFocus) ? InteractionKeyboardFocus : 0;
    if (!SetInteractionFlags(interactionFlags | flags | focusFlag))
        return false;
    // States are set before the parent, so that attaching works out the effective states from the
    // final flags.
    SetVisible((style & StyleVisible) != 0);
    const bool enabled = (style & StyleEnabled) != 0;
    if (enabled != IsEnabled())
    {
        SetState(StateEnabled, enabled);
        if (IsAttached())
            UpdateEffectiveEnabled();
    }
    const bool active = (style & StyleActive) != 0;
    if (active != IsActive())
    {
        SetState(StateActive, active);
        if (IsAttached() && !UpdateEffectiveActive())
            return false;
    }
    // A layer takes over the flags and states above, but it has neither a rectangle nor a parent
    // to set, so the call reports false.
    if (IsLayer())
        return false;
    if (rectangle != Rect(position, size))
        SetRectangle(rectangle.min, rectangle.GetSize(), false);
    if (hittable != IsHittable())
    {
        SetState(StateHittable, hittable);
        MarkMouseOverDirtyIfAttached();
    }
    if (!SetParent(newParent, after))
        return false;
    const bool wantsFocus = (style & StyleKeyboardFocus) != 0;
    // Focus needs an attached control. Asking for it under a parent that is not attached makes
    // Create return false, although the control stays linked there.
    if (IsAttached())
    {
        if (wantsFocus != HasKeyboardFocus() &&
            !manager->SetKeyboardFocus(wantsFocus ? this : nullptr, false, false))
            return false;
    }
    else if (wantsFocus)
    {
        return false;
    }
    return true;
}

// The second argument names the place: null puts the control last, the parent itself puts it
// first, and a child puts it right after that child. With a null parent and a sibling given, the
// sibling's parent is used. Layers are refused.
bool Control::SetParent(Control* newParent, Control* after)
{
    if (IsLayer())
        return false;
    if (!newParent && after)
        newParent = after->parent;
    // A sibling elsewhere would splice the control into another parent's chain.
    if (newParent && after && after != newParent && after->parent != newParent)
        return false;
    // Under the same parent this is only a change of order; no attach or detach events follow.
    if (newParent == parent)
        return !newParent || MoveAfter(after);
    // The new parent must not be the control itself or lie below it, as that would close the tree
    // into a ring.
    for (const Control* ancestor = newParent; ancestor; ancestor = ancestor->parent)
    {
        if (ancestor == this)
            return false;
    }

    bool wasAttached = false;
    if (parent)
    {
        wasAttached = parent->IsAttached();
        // The old parent must be asked while the link still exists; after Unlink there is no
        // parent to reach.
        if (AreaShowsInParent())
            AskParentToRedraw();
        Unlink();
    }
    if (newParent)
        LinkInto(newParent, after);

    // Re-resolve whoever reads this control's surroundings; the array may change meanwhile.
    const BasicArray<Control*> dependents = anchorDependents;
    for (Control* dependent : dependents)
        dependent->UpdateAnchoring(false);
    // Edges tied to the parent must point at the new one before UpdateAnchoring resolves them.
    for (AnchorEdge& edge : anchorEdges)
    {
        if (edge.relativeToParent)
            edge.dependent = newParent;
    }
    UpdateAnchoring(false);

    if (!newParent || !newParent->IsAttached())
    {
        if (wasAttached)
        {
            // The control leaves the attached tree. Modality is given up first, and the mouse-over
            // mark must be set before SetDetached because it is skipped for detached controls.
            if (manager->IsModal(this))
                manager->SetModal(false, this);
            UpdateEffectiveVisible();
            UpdateEffectiveEnabled();
            UpdateEffectiveActive();
            MarkMouseOverDirtyIfAttached();
            SetDetached();
        }
    }
    else
    {
        // A move between two attached parents raises neither OnDetached nor OnAttached.
        if (!wasAttached)
            SetAttached();
        // Activation can be refused, so it comes before enabling and showing. On a refusal the
        // control ends without a parent; it does not return to the old one.
        if (!UpdateEffectiveActive())
        {
            Unlink();
            SetDetached();
            return false;
        }
        UpdateEffectiveEnabled();
        UpdateEffectiveVisible();
    }
    if (parent && AreaShowsInParent())
        AskParentToRedraw();
    OnParentChanged();
    MarkMouseOverDirtyIfAttached();
    // The anchors are solved against the new parent, and dependents follow even if the rectangle
    // comes out unchanged.
    SetRectangle(position, size, true);
    return true;
}

bool Control::MoveAfterSibling(Control* after)
{
    if (IsLayer() || !parent)
        return false;
    return MoveAfter(after);
}

// Takes the same place argument as SetParent. With children A, B, C, moving A after C gives B, C,
// A. A control already in the requested place returns true without an event.
bool Control::MoveAfter(Control* after)
{
    VARO_ASSERT(parent != nullptr, "a sibling move needs a parent");
    if (AreaShowsInParent())
        AskParentToRedraw();
    if (!after)
        after = parent->lastChild;
    if (after == parent)
    {
        if (parent->firstChild == this)
            return true;
    }
    else if (after->parent != parent)
    {
        return false;
    }
    else if (previousSibling == after || after == this)
    {
        return true;
    }
    // Unlink clears the parent, so it is kept for linking again.
    Control* owner = parent;
    Unlink();
    LinkInto(owner, after);
    MarkMouseOverDirtyIfAttached();
    OnSiblingOrderChanged();
    return true;
}

bool Control::IsDescendantOf(const Control* ancestor) const
{
    // The walk starts at the parent, so a control is not its own descendant.
    for (const Control* current = parent; current; current = current->parent)
    {
        if (current == ancestor)
            return true;
    }
    return false;
}

// Needs a parent, which is read when the control is first or last in the chain. It changes links
// alone; effective states and events are up to the caller.
void Control::Unlink()
{
    if (previousSibling)
        previousSibling->nextSibling = nextSibling;
    else
        parent->firstChild = nextSibling;
    if (nextSibling)
        nextSibling->previousSibling = previousSibling;
    else
        parent->lastChild = previousSibling;
    parent = nullptr;
    previousSibling = nullptr;
    nextSibling = nullptr;
}

// The control must be unlinked before this call. A null place appends, the parent itself puts the
// control in front, and a child puts it behind that child.
void Control::LinkInto(Control* newParent, Control* after)
{
    parent = newParent;
    Control* before = nullptr;
    if (!after)
        before = newParent->lastChild;
    else if (after != newParent)
        before = after;
    previousSibling = before;
    nextSibling = before ? before->nextSibling : newParent->firstChild;
    if (previousSibling)
        previousSibling->nextSibling = this;
    else
        newParent->firstChild = this;
    if (nextSibling)
        nextSibling->previousSibling = this;
    else
        newParent->lastChild = this;
}

// ---- States ---------------------------------------------------------------

bool Control::HasKeyboardFocus() const
{
    return manager->GetKeyboardFocus() == this;
}

// To the nearest ancestor that can take the focus; without one the focus is
// cleared, so that a hidden or disabled control never keeps it.
void Control::MoveFocusAway()
{
    // The forced clearing is left out while the manager is already changing the focus, and when
    // the focus has moved on in the meantime.
    if (!manager->SetKeyboardFocus(parent, parent != nullptr, false) && !manager->IsFocusChangeRunning() &&
        HasKeyboardFocus())
        manager->SetKeyboardFocus(nullptr, false, false);
}

void Control::SetAttached()
{
    SetState(StateAttached, true);
    // A buffered control is marked so that its buffer is filled once it joins the tree.
    if (bufferActive)
        SetState(StateNeedsRedraw, true);
    // The control hears of it before its children, and its own state is already set when handlers
    // run.
    OnAttached();
    for (Control* child = firstChild; child; child = child->nextSibling)
        child->SetAttached();
}

void Control::SetDetached()
{
    SetState(StateAttached, false);
    // Each control in the subtree gives up the focus itself, so it cannot stay on a detached
    // descendant.
    if (HasKeyboardFocus())
        manager->SetKeyboardFocus(nullptr, false, false);
    OnDetached();
    for (Control* child = firstChild; child; child = child->nextSibling)
        child->SetDetached();
}

void Control::UpdateEffectiveVisible()
{
    // A control is effectively visible when its own flag is set and its parent is effectively
    // visible; without a parent the result is false.
    const bool value = IsVisible() && parent && parent->IsEffectivelyVisible();
    // Children depend on this one result, so when it is unchanged the subtree needs no visit.
    if (value == IsEffectivelyVisible())
        return;
    SetState(StateEffectivelyVisible, value);
    if (!value)
    {
        // A hidden control gives up mouse and focus before its handlers hear of it. The state is
        // already false, so the focus search no longer sees it as visible.
        LoseMouse();
        if (HasKeyboardFocus())
            MoveFocusAway();
        OnHidden();
    }
    else
    {
        OnShown();
    }
    for (Control* child = firstChild; child; child = child->nextSibling)
        child->UpdateEffectiveVisible();
}

void Control::UpdateEffectiveEnabled()
{
    const bool value = IsEnabled() && parent && parent->IsEffectivelyEnabled();
    if (value == IsEffectivelyEnabled())
        return;
    SetState(StateEffectivelyEnabled, value);
    if (!value)
    {
        // Pressed buttons are forgotten, so a press made before disabling does not carry over.
        // Unlike hiding, disabling leaves the mouse on the control.
        pressedButtons = 0;
        if (HasKeyboardFocus())
            MoveFocusAway();
        OnDisabled();
    }
    else
    {
        OnEnabled();
    }
    for (Control* child = firstChild; child; child = child->nextSibling)
        child->UpdateEffectiveEnabled();
}

// Unlike the visible and enabled states, activation can fail. The refusing control falls back to
// inactive, and false travels up through the recursion without visiting further children.
// Deactivation is not asked for consent.
bool Control::UpdateEffectiveActive()
{
    const bool value = IsActive() && parent && parent->IsEffectivelyActive();
    if (value == IsEffectivelyActive())
        return true;
    SetState(StateEffectivelyActive, value);
    if (!value)
    {
        OnDeactivated();
    }
    else if (!OnActivated())
    {
        SetState(StateEffectivelyActive, false);
        return false;
    }
    for (Control* child = firstChild; child; child = child->nextSibling)
    {
        if (!child->UpdateEffectiveActive())
            return false;
    }
    return true;
}

bool Control::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return true;
    // The own flag is stored even while detached; it takes effect when the control is attached.
    SetState(StateVisible, visible);
    const bool wasEffectivelyVisible = IsEffectivelyVisible();
    if (IsAttached())
    {
        UpdateEffectiveVisible();
        manager->SetMouseOverDirty();
    }
    // The parent is told directly rather than through AskParentToRedraw, which ignores a hidden
    // control under a visible parent and would leave the old picture standing after hiding. The
    // area test also guards against a missing parent.
    if (wasEffectivelyVisible != IsEffectivelyVisible() && AreaShowsInParent())
        parent->Invalidate(false);
    return true;
}

bool Control::SetEnable(bool enabled)
{
    if (enabled == IsEnabled())
        return true;
    SetState(StateEnabled, enabled);
    if (IsAttached())
        UpdateEffectiveEnabled();
    return true;
}

bool Control::SetActive(bool active)
{
    if (active == IsActive())
        return true;
    SetState(StateActive, active);
    // A refusal is passed to the caller; the own flag stays set while the effective state is off.
    if (IsAttached())
        return UpdateEffectiveActive();
    return true;
}

// ---- Geometry ---------------------------------------------------------------

bool Control::AreaShowsInParent() const
{
    if (!parent)
        return false;
    // Position and scaled size are measured in the parent's units. At 90 with size 40 and scale
    // 0.5 the control covers 90 to 110, so it shows in a parent 100 wide; at 120 it would not.
    // Visibility and higher ancestors are not considered.
    const Vector2 extent(size.x * scale.x, size.y * scale.y);
    Rect area(position, extent);
    area.Intersect(Rect(parent->size));
    return area.IsValid();
}

void Control::AskParentToRedraw()
{
    // A hidden control does not disturb a visible parent. Under a parent that is itself not shown
    // the mark is passed on anyway.
    if (parent && (IsEffectivelyVisible() || !parent->IsEffectivelyVisible()))
        parent->Invalidate(false);
}

void Control::MarkMouseOverDirtyIfAttached()
{
    if (IsAttached())
        manager->SetMouseOverDirty();
}

bool Control::SetRect(const Rect& rectangle)
{
    if (IsLayer())
        return false;
    if (rectangle == Rect(position, size))
        return true;
    // The anchors have the last word, so the resulting rectangle may differ from the requested one
    // even though the call returns true.
    SetRectangle(rectangle.min, rectangle.GetSize(), false);
    return true;
}

bool Control::SetPosition(const Vector2& newPosition)
{
    if (IsLayer())
        return false;
    if (newPosition != position)
        SetRectangle(newPosition, size, false);
    return true;
}

bool Control::SetSize(const Vector2& newSize)
{
    if (IsLayer())
        return false;
    if (newSize != size)
        SetRectangle(position, newSize, false);
    return true;
}

bool Control::SetScale(const Vector2& newScale)
{
    // Scales near zero or below are refused, because ConvertPointFromRoot divides by them.
    if (IsLayer() || newScale.x <= GeometryTolerance || newScale.y <= GeometryTolerance)
        return false;
    if (newScale == scale)
        return true;
    const Vector2 oldScale = scale;
    // Remembered before the change: a control that showed before but no longer does must still be
    // redrawn, to remove its old picture.
    const bool shownBefore = AreaShowsInParent();
    scale = newScale;
    Invalidate(shownBefore);
    MarkMouseOverDirtyIfAttached();
    OnScaleChanged(oldScale);
    return true;
}

bool Control::SetMinSize(const Vector2& minimum)
{
    // The minimum may not exceed the maximum, and SetMaxSize checks the reverse, so the two limits
    // stay in order.
    if (IsLayer() || minimum.x < 0.0f || minimum.y < 0.0f || minimum.x > maximumSize.x ||
        minimum.y > maximumSize.y)
        return false;
    if (minimum == minimumSize)
        return true;
    minimumSize = Vector2(RoundHalfUp(minimum.x), RoundHalfUp(minimum.y));
    if (size.x >= minimumSize.x && size.y >= minimumSize.y)
        return true;
    // Requests the same rectangle again, now to be solved with the new limit.
    SetRectangle(position, size, false);
    return true;
}

bool Control::SetMaxSize(const Vector2& maximum)
{
    if (IsLayer() || maximum.x < minimumSize.x || maximum.y < minimumSize.y || maximum.x > MaximumSizeLimit ||
        maximum.y > MaximumSizeLimit)
        return false;
    if (maximum == maximumSize)
        return true;
    maximumSize = Vector2(RoundHalfUp(maximum.x), RoundHalfUp(maximum.y));
    if (size.x <= maximumSize.x && size.y <= maximumSize.y)
        return true;
    SetRectangle(position, size, false);
    return true;
}

// The other geometry setters end here. Both axes are solved separately, and the results, not the
// requests, are compared with the old values. A pure move redraws the parent, as the control's own
// picture stays the same; a new size redraws the control too.
void Control::SetRectangle(const Vector2& requestedPosition, const Vector2& requestedSize,
                           bool reapplyDependents)
{
    const Vector2 oldPosition = position;
    const Vector2 oldSize = size;
    const bool shownBefore = AreaShowsInParent();
    const AxisSolution x = SolveAxis(0, requestedPosition.x, requestedSize.x);
    const AxisSolution y = SolveAxis(1, requestedPosition.y, requestedSize.y);
    position = Vector2(x.position, y.position);
    size = Vector2(x.size, y.size);
    MarkMouseOverDirtyIfAttached();

    const bool positionChanged = position != oldPosition;
    const bool sizeChanged = size != oldSize;
    if (positionChanged && (shownBefore || AreaShowsInParent()))
        AskParentToRedraw();
    if (sizeChanged)
        Invalidate(shownBefore);
    if (!positionChanged && !sizeChanged)
    {
        // The flag matters only when nothing changed; otherwise OnRectangleChanged reaches the
        // dependents. Stopping here without an event also ends chains of anchored controls once
        // they settle.
        if (reapplyDependents)
            ReapplyDependents();
        return;
    }
    OnRectangleChanged(oldPosition, oldSize);
}

void Control::ReapplyDependents()
{
    // Handlers may change the array: index afresh on every pass.
    for (u32 index = 0; index < anchorDependents.GetSize(); ++index)
    {
        Control* dependent = anchorDependents[index];
        // Passing false lets the chain go on only through dependents whose rectangle really
        // changes.
        dependent->SetRectangle(dependent->position, dependent->size, false);
    }
}

Vector2 Control::ConvertPointTo(const Control* target, const Vector2& point) const
{
    // Climbs to the top, applying scale and then position at each level: a coordinate of 10 at
    // scale 2 and position 5 becomes 25. A null target leaves the point in those topmost
    // coordinates.
    Vector2 converted = point;
    for (const Control* current = this; current; current = current->parent)
    {
        converted *= current->scale;
        converted += current->position;
    }
    if (target)
        target->ConvertPointFromRoot(converted);
    return converted;
}

void Control::ConvertPointFromRoot(Vector2& point) const
{
    // Ancestors are undone first, from the top down, and within each level the position goes
    // before the scale. This reverses ConvertPointTo: 25 - 5 = 20, and half of that is 10.
    if (parent)
        parent->ConvertPointFromRoot(point);
    point -= position;
    point *= Vector2(1.0f / scale.x, 1.0f / scale.y);
}

// Every ancestor's scale counts, as in ConvertPointTo.
Vector2 Control::GetAbsolutePosition() const
{
    return ConvertPointTo(nullptr, Vector2(0.0f, 0.0f));
}

// ---- Drawing ----------------------------------------------------------------

void Control::Invalidate(bool force)
{
    // If the control and its parent are both marked, there is nothing to pass on. A marked control
    // under an unmarked parent still goes on, so that the mark can climb.
    if (NeedsRedraw() && (!parent || parent->NeedsRedraw()))
        return;
    // An area outside the parent needs no redraw unless the caller forces it, as after a move out
    // of sight.
    if (parent && !force && !AreaShowsInParent())
        return;
    SetState(StateNeedsRedraw, true);
    AskParentToRedraw();
}

bool Control::SetBuffered(bool buffered)
{
    if (buffered == bufferActive)
        return true;
    bufferActive = buffered;
    // The interaction flag says buffering was accepted, while bufferActive says it is in use.
    // Switching off keeps the flag, so switching on again asks the observers only if the flag is
    // missing.
    if (buffered && !(interactionFlags & InteractionBuffered) &&
        !SetInteractionFlags(interactionFlags | InteractionBuffered))
        return false;
    // No redraw is requested while the manager is drawing.
    if (!manager->IsDrawing())
        Invalidate(false);
    return true;
}

void Control::ChildContext(const Control& child, ControlRenderContext& context) const
{
    // Turns the parent's context into the child's. With offset 100 and scale 2, a child at 10 with
    // size 40 and scale 0.5 gets offset 120 and scale 1, and the clip is cut to 120 to 160. The
    // context is changed in place, so callers save and restore it.
    const Vector2 childOffset(context.offset.x + child.position.x * context.scale.x,
                              context.offset.y + child.position.y * context.scale.y);
    const Vector2 childScale(child.scale.x * context.scale.x, child.scale.y * context.scale.y);
    const Vector2 extent(child.size.x * childScale.x, child.size.y * childScale.y);
    context.offset = childOffset;
    context.scale = childScale;
    context.clip.Intersect(Rect(childOffset, extent));
}

void Control::RenderBuffers(ControlRenderContext& context)
{
    // An up-to-date buffer ends the walk here. That works because a change further down marks its
    // ancestors through Invalidate.
    if (bufferActive && !NeedsRedraw())
        return;
    // Children's buffers are refilled before this control's own, which draws them with DrawBuffer.
    for (Control* child = firstChild; child; child = child->nextSibling)
    {
        if (!child->IsEffectivelyVisible())
            continue;
        const Vector2 savedOffset = context.offset;
        const Vector2 savedScale = context.scale;
        const Rect savedClip = context.clip;
        ChildContext(*child, context);
        if (context.clip.IsValid())
            child->RenderBuffers(context);
        context.offset = savedOffset;
        context.scale = savedScale;
        context.clip = savedClip;
    }
    // A buffer has its own coordinates, so the context starts again at zero offset, scale 1 and
    // the full size. Sizes below one unit get no buffer pass. The calling loop restores the
    // context afterwards.
    if (bufferActive && size.x >= 1.0f && size.y >= 1.0f)
    {
        context.offset = Vector2(0.0f, 0.0f);
        context.scale = Vector2(1.0f, 1.0f);
        context.clip = Rect(size);
        context.controlSize = size;
        BeginBufferRender(context);
        Draw(context);
        DrawChildren(context);
    }
}

void Control::DrawChildren(ControlRenderContext& context)
{
    // Later children are drawn over earlier ones.
    for (Control* child = firstChild; child; child = child->nextSibling)
    {
        if (!child->IsEffectivelyVisible())
            continue;
        const Vector2 savedOffset = context.offset;
        const Vector2 savedScale = context.scale;
        const Rect savedClip = context.clip;
        ChildContext(*child, context);
        if (!context.clip.IsValid())
        {
            // An unbuffered child outside the clip has nothing to draw, so its mark is settled. A
            // buffered one keeps its mark, so that its buffer is refilled once it comes into view.
            if (!child->bufferActive)
                child->SetState(StateNeedsRedraw, false);
        }
        else
        {
            context.controlSize = child->size;
            if (child->bufferActive)
            {
                // The buffer already contains the child's own children, so they are not drawn
                // again.
                child->DrawBuffer(context);
            }
            else
            {
                child->Draw(context);
                child->DrawChildren(context);
            }
        }
        context.offset = savedOffset;
        context.scale = savedScale;
        context.clip = savedClip;
    }
}

// ---- Interaction ------------------------------------------------------------

void Control::SetHittable(bool hittable)
{
    if (hittable == IsHittable())
        return;
    SetState(StateHittable, hittable);
    MarkMouseOverDirtyIfAttached();
}

void Control::SetHitTester(SelectionMask* tester)
{
    if (tester == hitTester.Get())
        return;
    hitTester = tester;
    // The control under the mouse can change here although the mouse has not moved.
    MarkMouseOverDirtyIfAttached();
}

bool Control::SetInteractionFlags(u32 flags)
{
    // The argument replaces the whole set, and only bits that differ have an effect.
    const u32 changed = interactionFlags ^ flags;
    interactionFlags = flags;
    if ((changed & InteractionMouse) && IsAttached())
    {
        if (!(flags & InteractionMouse))
        {
            // Losing the mouse flag means another control may now be under the mouse. Gaining it
            // starts a new search only while no capture is running.
            if (LoseMouse())
                manager->SetMouseOverDirty();
        }
        else if (!manager->IsMouseCaptured())
            manager->SetMouseOverDirty();
    }
    if ((changed & InteractionKeyboardFocus) && IsAttached() && !(flags & InteractionKeyboardFocus) &&
        HasKeyboardFocus())
        MoveFocusAway();
    if (changed & InteractionBuffered)
    {
        Invalidate(false);
        if (!(flags & InteractionBuffered))
        {
            bufferActive = false;
            OnBufferingDisabled();
        }
        else if (!OnBufferingEnabled())
        {
            // When an observer refuses, the flag is withdrawn and observers are told that
            // buffering is off. The other flag changes from this call stay.
            interactionFlags &= ~InteractionBuffered;
            bufferActive = false;
            OnBufferingDisabled();
            return false;
        }
        else
        {
            bufferActive = true;
        }
    }
    return true;
}

bool Control::LoseMouse()
{
    // Ending the capture may itself move the mouse to another control, which is why the owner is
    // checked again below.
    if (manager->GetMouseControl() == this && manager->IsMouseCaptured())
        manager->EndCapture(this);
    if (manager->GetMouseControl() != this)
        return false;
    {
        // The manager's mouse control is cleared before the leave handlers run, so they no longer
        // find this control there.
        manager->SetMouseControl(nullptr);
        pressedButtons = 0;
        if (IsMouseInside())
        {
            SetState(StateMouseInside, false);
            const Vector2 local = manager->GetLocalMousePosition(this);
            manager->NotifyMouseLeave(this, local);
            OnMouseLeave(local);
        }
        manager->NotifyMouseOverChanged(this, nullptr);
    }
    return true;
}

bool Control::CaptureMouse()
{
    return manager->CaptureMouse(this);
}

bool Control::ReleaseMouse()
{
    manager->EndCapture(this);
    return true;
}

bool Control::SetFocus(bool focus)
{
    // A detached control cannot hold the focus, so giving it up succeeds and asking for it fails.
    if (!IsAttached())
        return !focus;
    if (focus == HasKeyboardFocus())
        return true;
    return manager->SetKeyboardFocus(focus ? this : nullptr, false, false);
}

void Control::SetCursorShape(u32 shape, bool flag)
{
    cursorShape = shape;
    cursorFlag = flag;
    Cursor* cursor = manager->GetCursor();
    // The shape is stored in any case; the cursor changes at once only if the mouse is on this
    // control.
    if (!IsAttached() || manager->GetMouseControl() != this || !cursor)
        return;
    if (flag)
        cursor->SetShape(shape);
    else
        cursor->SetShape(shape, 0);
}

bool Control::AddAugmentation(const String& name, ControlAugmentation* augmentation)
{
    // A name in use is not replaced: the call succeeds only if it already stands for the same
    // augmentation.
    if (const RefPointer<ControlAugmentation>* existing = augmentations.Lookup(name))
        return existing->Get() == augmentation;
    augmentations.Insert(name, RefPointer<ControlAugmentation>(augmentation));
    return true;
}

void Control::RemoveAugmentation(const String& name)
{
    auto found = augmentations.Find(name);
    if (found == augmentations.end())
        return;
    // Erase first: releasing may destroy the augmentation, and with it the name.
    RefPointer<ControlAugmentation> removed = std::move(found->second);
    augmentations.Erase(found);
}

bool Control::GetAugmentation(const String& name, RefPointer<ControlAugmentation>& result) const
{
    const RefPointer<ControlAugmentation>* existing = augmentations.Lookup(name);
    // On failure the caller's pointer is left as it was.
    if (!existing)
        return false;
    result = *existing;
    return true;
}

// ---- Fitting ----------------------------------------------------------------

bool Control::GetChildrenBounds(Rect& bounds) const
{
    if (!firstChild)
        return false;
    bounds = Rect(firstChild->position, firstChild->size);
    for (const Control* child = firstChild->nextSibling; child; child = child->nextSibling)
        bounds.Union(Rect(child->position, child->size));
    return true;
}

// Each pointer is the margin for its side, and null keeps that edge where it is. For a control 100
// wide with children from 10 to 60 and margins of 5 left and right, the edges become 5 and 65: the
// control is 60 wide, moves by 5, and a child at 10 goes to 5.
void Control::FitToRect(Rect& rectangle, const float* top, const float* left, const float* bottom,
                        const float* right)
{
    rectangle.min.x = left ? rectangle.min.x - *left : 0.0f;
    rectangle.min.y = top ? rectangle.min.y - *top : 0.0f;
    rectangle.max.x = right ? rectangle.max.x + *right : size.x;
    rectangle.max.y = bottom ? rectangle.max.y + *bottom : size.y;
    rectangle = Rect(RoundHalfUp(rectangle.min.x), RoundHalfUp(rectangle.min.y), RoundHalfUp(rectangle.max.x),
                     RoundHalfUp(rectangle.max.y));
    const Vector2 shift = rectangle.min;
    const Vector2 newSize = rectangle.GetSize();
    // With the top left corner unchanged, the children's coordinates stay valid and only the size
    // is set.
    if (shift.x == 0.0f && shift.y == 0.0f)
    {
        if (!IsLayer() && newSize != size)
            SetRectangle(position, newSize, false);
        return;
    }
    const Vector2 newPosition = position + shift;
    if (!IsLayer() && (newPosition != position || newSize != size))
        SetRectangle(newPosition, newSize, false);
    // The children keep their place on screen: they move back in the control's own units.
    for (Control* child = firstChild; child; child = child->nextSibling)
    {
        const Vector2 childPosition = child->position - shift;
        if (!child->IsLayer() && childPosition != child->position)
            child->SetRectangle(childPosition, child->size, false);
    }
}

void Control::FitToChildren(bool top, bool left, bool bottom, bool right)
{
    Rect bounds;
    if (!GetChildrenBounds(bounds))
        return;
    const float zero = 0.0f;
    // A selected side gets a margin of zero; an unselected one gets null and keeps its edge.
    FitToRect(bounds, top ? &zero : nullptr, left ? &zero : nullptr, bottom ? &zero : nullptr,
              right ? &zero : nullptr);
}

void Control::ExpandToChildren(bool top, bool left, bool bottom, bool right)
{
    Rect bounds;
    if (!GetChildrenBounds(bounds))
        return;
    // A side moves only when the children reach past it. For a width of 100 and children from 20
    // to 130, the right edge goes to 130 and the left stays at 0.
    FitToChildren(top && bounds.min.y < 0.0f, left && bounds.min.x < 0.0f, bottom && bounds.max.y > size.y,
                  right && bounds.max.x > size.x);
}

void Control::FitToChildrenWithMargins(const float* top, const float* left, const float* bottom,
                                       const float* right)
{
    Rect bounds;
    if (!GetChildrenBounds(bounds))
        return;
    FitToRect(bounds, top, left, bottom, right);
}

bool Control::MoveInsideParent()
{
    if (!parent)
        return true;
    const Vector2 parentSize = parent->size;
    // The position is read afresh for every step, as the anchors may have placed the control
    // elsewhere than requested. A layer fails only when it would have to move.
    const auto moveTo = [this](const Vector2& newPosition) {
        if (IsLayer())
            return false;
        if (newPosition != position)
            SetRectangle(newPosition, size, false);
        return true;
    };
    // Right and bottom are corrected before left and top, so a control larger than its parent ends
    // at zero: 150 wide at 20 in a parent of 100 first goes to -50, then to 0. Sizes are taken
    // without scale.
    if (position.x + size.x > parentSize.x && !moveTo(Vector2(parentSize.x - size.x, position.y)))
        return false;
    if (position.y + size.y > parentSize.y && !moveTo(Vector2(position.x, parentSize.y - size.y)))
        return false;
    if (position.x < 0.0f && !moveTo(Vector2(0.0f, position.y)))
        return false;
    if (position.y < 0.0f && !moveTo(Vector2(position.x, 0.0f)))
        return false;
    return true;
}

} // namespace VARO
