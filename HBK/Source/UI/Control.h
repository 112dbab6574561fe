#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/ControlAugmentation.h"
#include "UI/ControlObserver.h"
#include "UI/KeyCode.h"
#include "UI/SelectionMask.h"

namespace VARO {

class ControlManager;
struct ControlRenderContext;

// An element of the user interface inside the window. Controls form a tree
// under the manager's three layer controls; tree links hold no references,
// so a control lives as long as its owner holds it, and a parent going away
// only detaches its children.
class Control : public NotifierT<Control, ControlObserver>
{
public:
    // Style bits of Create.
    static constexpr u32 StyleVisible = 1;
    static constexpr u32 StyleEnabled = 2;
    static constexpr u32 StyleActive = 4;
    static constexpr u32 StyleKeyboardFocus = 8;
    // What most controls are made with: shown, taking input, live.
    static constexpr u32 StyleShown = StyleVisible | StyleEnabled | StyleActive;

    // Interaction flags.
    static constexpr u32 InteractionMouse = 1;
    static constexpr u32 InteractionKeyboardFocus = 2;
    static constexpr u32 InteractionBuffered = 4;

    static constexpr int RootLayer = 0;
    static constexpr int BackgroundLayer = 1;
    static constexpr int CursorLayer = 2;

    static constexpr float InitialMaximumSize = 32768.0f;
    static constexpr float MaximumSizeLimit = 33554432.0f;

    // One anchored edge: this control's point (own fraction of its size plus
    // own offset) lies `offset` parent units before the dependent's point.
    struct AnchorEdge
    {
        float ownFraction = 0.0f;
        float ownOffset = 0.0f;
        float dependentFraction = 0.0f;
        float dependentOffset = 0.0f;
        float offset = 0.0f;
        Control* dependent = nullptr;
        bool relativeToParent = false;
        // Set by the resolution; the edge is active only while it is set.
        Control* commonAncestor = nullptr;

        void Set(float ownFractionValue, float ownOffsetValue, float dependentFractionValue,
                 float dependentOffsetValue, float offsetValue, Control* dependentControl, bool relative);
    };

    explicit Control(ControlManager* manager);
    // A layer control (RootLayer, BackgroundLayer or CursorLayer), stored in
    // the manager's slot of that number.
    Control(ControlManager* manager, int layer);
    ~Control() override;

    void FinalRelease() override;

    virtual bool HitTest(const Vector2& point);

    // Events: each default tells the observers; some do more (see the sources).
    virtual void OnAttached();
    virtual void OnDetached();
    virtual void OnParentChanged();
    virtual void OnSiblingOrderChanged();
    virtual void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize);
    virtual void OnScaleChanged(const Vector2& oldScale);
    virtual void OnShown();
    virtual void OnHidden();
    virtual void OnEnabled();
    virtual void OnDisabled();
    virtual bool OnActivated();
    virtual void OnDeactivated();
    virtual void OnMouseEnter(const Vector2& point);
    virtual void OnMouseLeave(const Vector2& point);
    virtual void OnMouseMoved(const Vector2& point);
    virtual void OnMousePressed(const Vector2& point, int button);
    virtual void OnMouseReleased(const Vector2& point, int button);
    virtual void OnMouseClicked(const Vector2& point, int button);
    virtual void OnMouseDoubleClicked(const Vector2& point, int button);
    virtual void OnMouseWheel(int axis, float delta);
    virtual void OnMouseCaptured();
    virtual void OnMouseCaptureLost();
    virtual void OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers);
    virtual void OnKeyboardFocusLost(Control* newFocus);
    virtual void OnKeyPressed(KeyCode key, u32 modifiers, bool repeat);
    virtual void OnKeyReleased(KeyCode key, u32 modifiers);
    virtual void OnChar(u16 character, u32 modifiers, bool repeat);
    virtual bool OnBufferingEnabled();
    virtual void OnBufferingDisabled();

    // Drawing; the default Draw only marks the control drawn.
    virtual void Draw(ControlRenderContext& context);
    virtual void DrawBuffer(ControlRenderContext& context);
    virtual void BeginBufferRender(ControlRenderContext& context);

    bool Create(Control* parent, Control* after, u32 style, const Rect& rectangle, u32 interactionFlags,
                bool hittable);

    // Tree. `after` null appends, `after` == parent puts the control first.
    bool SetParent(Control* parent, Control* after);
    bool MoveAfterSibling(Control* after);
    bool IsDescendantOf(const Control* ancestor) const;

    // Own states.
    bool SetVisible(bool visible);
    bool SetEnable(bool enabled);
    bool SetActive(bool active);

    // Geometry.
    bool SetRect(const Rect& rectangle);
    bool SetPosition(const Vector2& position);
    bool SetSize(const Vector2& size);
    bool SetScale(const Vector2& scale);
    bool SetMinSize(const Vector2& minimum);
    bool SetMaxSize(const Vector2& maximum);
    void SetRectangle(const Vector2& position, const Vector2& size, bool reapplyDependents);

    Vector2 ConvertPointTo(const Control* target, const Vector2& point) const;
    void ConvertPointFromRoot(Vector2& point) const;
    Vector2 GetAbsolutePosition() const;

    // Drawing.
    void Invalidate(bool force);
    bool SetBuffered(bool buffered);
    void RenderBuffers(ControlRenderContext& context);
    void DrawChildren(ControlRenderContext& context);

    // Interaction.
    void SetHittable(bool hittable);
    void SetHitTester(SelectionMask* tester);
    bool SetInteractionFlags(u32 flags);
    bool CaptureMouse();
    bool ReleaseMouse();
    bool SetFocus(bool focus);
    void SetCursorShape(u32 shape, bool flag);

    // Augmentations, by exact name.
    bool AddAugmentation(const String& name, ControlAugmentation* augmentation);
    void RemoveAugmentation(const String& name);
    bool GetAugmentation(const String& name, RefPointer<ControlAugmentation>& result) const;

    // Anchors (ControlAnchors.cpp). A null dependent means the parent, followed on re-parenting.
    AnchorEdge* GetAnchorEdge(int axis, bool nearEdge);
    void SetAnchors(const AnchorEdge* xNear, const AnchorEdge* xFar, const AnchorEdge* yNear,
                    const AnchorEdge* yFar);
    void SetAxisAnchors(int axis, float nearOwnFraction, float nearOwnOffset, float nearDependentFraction,
                        float nearDependentOffset, float nearOffset, Control* nearDependent,
                        float farOwnFraction, float farOwnOffset, float farDependentFraction,
                        float farDependentOffset, float farOffset, Control* farDependent);
    void SetAllAnchors(const AnchorEdge& xNear, const AnchorEdge& xFar, const AnchorEdge& yNear,
                       const AnchorEdge& yFar);
    // The axes of the anchor calls.
    static constexpr int AxisHorizontal = 0;
    static constexpr int AxisVertical = 1;
    // Alignment codes: 1 near (0.0), 2 middle (0.5), 3 far (1.0); 0 is near too.
    static constexpr int AlignNear = 1;
    static constexpr int AlignMiddle = 2;
    static constexpr int AlignFar = 3;
    void SetAnchor(int axis, int ownCode, int dependentCode, float offset, Control* dependent);
    void SetAnchorRange(int axis, int nearOwnCode, int nearDependentCode, float nearOffset,
                        Control* nearDependent, int farOwnCode, int farDependentCode, float farOffset,
                        Control* farDependent);
    // Packed codes: x in bits 0 and 1, y in bits 4 and 5.
    void SetPositionAnchors(u32 ownCodes, u32 dependentCodes, float offsetX, float offsetY,
                            Control* dependent);
    // Insets of m on every side are (-m, m, -m, m).
    void SetMarginAnchors(float left, float right, float top, float bottom, Control* dependent);
    void SetAxisMarginAnchors(int axis, float nearMargin, float farMargin, Control* dependent);
    void UpdateAnchoring(bool apply);

    // Fitting; note the order of the sides: top, left, bottom, right.
    void FitToChildren(bool top, bool left, bool bottom, bool right);
    void ExpandToChildren(bool top, bool left, bool bottom, bool right);
    void FitToChildrenWithMargins(const float* top, const float* left, const float* bottom,
                                  const float* right);
    void FitToRect(Rect& rectangle, const float* top, const float* left, const float* bottom,
                   const float* right);
    bool MoveInsideParent();

    ControlManager* GetManager() const { return manager; }
    Control* GetParent() const { return parent; }
    Control* GetPreviousSibling() const { return previousSibling; }
    Control* GetNextSibling() const { return nextSibling; }
    Control* GetFirstChild() const { return firstChild; }
    Control* GetLastChild() const { return lastChild; }

    const Vector2& GetPosition() const { return position; }
    const Vector2& GetSize() const { return size; }
    const Vector2& GetScale() const { return scale; }
    const Vector2& GetMinSize() const { return minimumSize; }
    const Vector2& GetMaxSize() const { return maximumSize; }
    Rect GetRect() const { return Rect(position, size); }

    bool IsLayer() const { return HasState(StateLayer); }
    bool IsAttached() const { return HasState(StateAttached); }
    bool IsVisible() const { return HasState(StateVisible); }
    bool IsEffectivelyVisible() const { return HasState(StateEffectivelyVisible); }
    bool IsEnabled() const { return HasState(StateEnabled); }
    bool IsEffectivelyEnabled() const { return HasState(StateEffectivelyEnabled); }
    bool IsActive() const { return HasState(StateActive); }
    bool IsEffectivelyActive() const { return HasState(StateEffectivelyActive); }
    bool IsMouseInside() const { return HasState(StateMouseInside); }
    bool NeedsRedraw() const { return HasState(StateNeedsRedraw); }
    bool IsHittable() const { return HasState(StateHittable); }
    bool IsNative() const { return HasState(StateNative); }
    bool IsBufferActive() const { return bufferActive; }
    bool HasKeyboardFocus() const;

    u32 GetInteractionFlags() const { return interactionFlags; }
    SelectionMask* GetHitTester() const { return hitTester.Get(); }
    u32 GetCursorShape() const { return cursorShape; }
    bool GetCursorFlag() const { return cursorFlag; }
    const BasicArray<Control*>& GetAnchorSources() const { return anchorSources; }
    const BasicArray<Control*>& GetAnchorDependents() const { return anchorDependents; }

    // The button a mouse event names for the primary (left) button, and its bit among the pressed ones.
    static constexpr int PrimaryButton = 0;
    static constexpr u32 PrimaryButtonBit = 1u << PrimaryButton;
    // Kept by the manager's input dispatch.
    u32 GetPressedButtons() const { return pressedButtons; }
    void SetPressedButtons(u32 buttons) { pressedButtons = buttons; }
    void SetMouseInside(bool inside) { SetState(StateMouseInside, inside); }

    // Internal to the control framework.
    void SetAttached();
    void SetDetached();
    void UpdateEffectiveVisible();
    void UpdateEffectiveEnabled();
    bool UpdateEffectiveActive();
    bool MoveAfter(Control* after);
    // The control gives up the mouse; true when it was the manager's mouse control.
    bool LoseMouse();
    // The manager sizes its layers directly.
    void SetLayerSize(const Vector2& newSize) { size = newSize; }

protected:
    void SetNative(bool native) { SetState(StateNative, native); }

private:
    static constexpr u32 StateLayer = 1u << 0;
    static constexpr u32 StateAttached = 1u << 1;
    static constexpr u32 StateEffectivelyVisible = 1u << 2;
    static constexpr u32 StateVisible = 1u << 3;
    static constexpr u32 StateEffectivelyEnabled = 1u << 4;
    static constexpr u32 StateEnabled = 1u << 5;
    static constexpr u32 StateEffectivelyActive = 1u << 6;
    static constexpr u32 StateActive = 1u << 7;
    static constexpr u32 StateMouseInside = 1u << 8;
    static constexpr u32 StateNeedsRedraw = 1u << 9;
    static constexpr u32 StateHittable = 1u << 10;
    static constexpr u32 StateNative = 1u << 11;
    static constexpr u32 LayerInitialStates = 0xFFu;

    bool HasState(u32 bit) const { return (state & bit) != 0; }
    void SetState(u32 bit, bool on) { state = on ? (state | bit) : (state & ~bit); }

    // Whether the control's area, clipped to its parent, is not empty.
    bool AreaShowsInParent() const;
    void AskParentToRedraw();
    void MarkMouseOverDirtyIfAttached();
    void MoveFocusAway();
    void Unlink();
    void LinkInto(Control* newParent, Control* after);
    void LinkAsLayer(int layer);
    void DetachLayer();
    void ReapplyDependents();
    void ChildContext(const Control& child, ControlRenderContext& context) const;

    // Anchors.
    struct AxisSolution
    {
        float position;
        float size;
    };
    AxisSolution SolveAxis(int axis, float requestedPosition, float requestedSize) const;
    float GetAnchorPoint(int axis, const AnchorEdge& edge) const;
    void AddAnchorDependent(Control* dependent);
    void RemoveAnchorDependent(Control* dependent);
    Control* FindCommonAncestor(const Control* dependent);
    void RegisterEdge(AnchorEdge& edge);
    Control* ChooseDependent(Control* dependent) const;
    void StoreEdge(int index, float ownFraction, float ownOffset, float dependentFraction,
                   float dependentOffset, float offset, Control* dependent, bool relativeToParent,
                   bool& dependentChanged, bool& valueChanged);
    void ClearEdge(int index, bool& dependentChanged);
    void FinishAnchorChange(bool dependentChanged, bool valueChanged);
    bool GetChildrenBounds(Rect& bounds) const;

    ControlManager* manager;
    Control* parent = nullptr;
    Control* previousSibling = nullptr;
    Control* nextSibling = nullptr;
    Control* firstChild = nullptr;
    Control* lastChild = nullptr;
    RefPointer<SelectionMask> hitTester;
    Vector2 position;
    Vector2 size;
    Vector2 scale{1.0f, 1.0f};
    Vector2 minimumSize;
    Vector2 maximumSize{InitialMaximumSize, InitialMaximumSize};
    u32 layoutMark = 0;
    AnchorEdge anchorEdges[4];
    BasicArray<Control*> anchorSources;
    BasicArray<Control*> anchorDependents;
    u32 state = 0;
    u32 interactionFlags = 0;
    u32 pressedButtons = 0;
    u32 cursorShape = 1;
    bool cursorFlag = false;
    bool bufferActive = false;
    BasicMap<String, RefPointer<ControlAugmentation>, Less<String>> augmentations;
};

} // namespace VARO
