#pragma once

#include "Base/Color.h"
#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/Control.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/DragState.h"

#include <algorithm>

namespace VARO {

// A movable, resizable, collapsible frame inside the application window: a
// caption bar, borders, and one content control filling the inside. Drags on
// the caption move it, drags on the borders resize it; it raises itself when
// the keyboard focus enters it. It draws no frame of its own.
class WindowControl : public Control, public ControlManagerObserver, public ControlObserver
{
public:
    // Frame parts under a point; a corner is the sum of its edges.
    static constexpr u32 HitCaption = 1;
    static constexpr u32 HitLeft = 4;
    static constexpr u32 HitTop = 8;
    static constexpr u32 HitRight = 16;
    static constexpr u32 HitBottom = 32;
    static constexpr u32 HitNone = 49;

    explicit WindowControl(ControlManager* owner);
    ~WindowControl() override;

    void FinalRelease() override;
    // The whole rectangle answers the mouse.
    bool HitTest(const Vector2& point) override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    // The observer's mouse events of the same names stay in view.
    using ControlObserver::OnMouseCaptureLost;
    using ControlObserver::OnMouseMoved;
    using ControlObserver::OnMousePressed;
    using ControlObserver::OnMouseReleased;
    void OnMouseMoved(const Vector2& point) override;
    void OnMousePressed(const Vector2& point, int button) override;
    void OnMouseReleased(const Vector2& point, int button) override;
    void OnMouseCaptureLost() override;
    void Draw(ControlRenderContext& context) override;

    // Mouse input and keyboard focus on, and the manager observed.
    virtual bool Initialize();
    virtual RefPointer<TextLayoutRender> CreateCaptionLayout();
    virtual void OnSizeChanged(const Vector2& /*oldSize*/) {}
    virtual void OnWindowActivated() {}
    virtual void OnWindowDeactivated() {}
    virtual void OnFocusChanged(bool byKey, Control* oldFocus, Control* newFocus);
    virtual void OnContentRectangleChanged(Control* sender);
    virtual void OnMinimized() {}
    virtual void OnRestored() {}
    virtual void UpdateCursor(const Vector2& point);

    void OnManagerKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus,
                                       u32 modifiers) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    using Control::OnMouseClicked;
    using Control::OnMouseMoved;
    using Control::OnMousePressed;
    using Control::OnMouseReleased;
    using Control::OnRectangleChanged;

    // Null removes the content. A control that cannot be shown leaves the old one.
    void SetContent(Control* newContent);
    bool SetCaption(const String& text);
    void SetResizable(bool isResizable);
    void Minimize();
    void Restore();
    u32 HitTestFrame(const Vector2& point) const;

    Control* GetContent() const { return content.Get(); }
    bool IsMinimized() const { return minimized; }
    bool IsWindowActive() const { return active; }
    bool GetCaptionShadow() const { return captionShadow; }
    const Rect& GetCaptionRect() const { return captionRect; }
    Rect GetContentArea() const;
    Vector2 GetCollapsedSize() const;
    Vector2 SizeWrapping(const Vector2& contentSize) const;
    const DragState& GetDragState() const { return drag; }
    u32 GetDragCode() const { return dragCode; }
    TextLayoutRender* GetCaptionLayout() const { return caption.Get(); }

protected:
    void SetBorders(float left, float top, float right, float bottom, float captionBarHeight, float corner);
    void SetCaptionRect(const Rect& rect) { captionRect = rect; }
    void SetCaptionColors(const Color& color, const Color& shadowColor);
    void SetCaptionShadow(bool on) { captionShadow = on; }
    void SetSkin(Texture* texture);
    void SetMinimumDragSize(const Vector2& minimum) { drag.minimumSize = minimum; }
    DragState& GetDrag() { return drag; }
    Texture* GetSkin() const { return skinTexture.Get(); }
    bool IsDragging() const { return dragCode != HitNone; }
    float GetBorderLeft() const { return borderLeft; }
    float GetBorderRight() const { return borderRight; }
    float GetBorderBottom() const { return borderBottom; }
    float GetCaptionHeight() const { return captionHeight; }
    // Draws the frame; nothing here.
    virtual void DrawFrame(ControlRenderContext& /*context*/) {}
    // The cursor shape of a frame part.
    virtual u32 CursorFor(u32 code) const;

private:
    void LayoutContent();
    void UpdateCaptionWidth();
    void DrawCaption(ControlRenderContext& context);
    float ContentTop() const { return std::max(borderTop, captionHeight); }

    RefPointer<Control> content;
    bool active = false;
    RefPointer<Texture> skinTexture;
    bool skinOpaque = true;
    RefPointer<TextLayoutRender> caption;
    Rect captionRect;
    Color captionColor = Color::White();
    Color captionShadowColor = Color::White();
    bool captionShadow = false;
    bool minimized = false;
    bool resizable = true;
    float borderLeft = 0.0f;
    float borderTop = 0.0f;
    float borderRight = 0.0f;
    float borderBottom = 0.0f;
    float captionHeight = 0.0f;
    float cornerSize = 0.0f;
    u32 dragCode = HitNone;
    DragState drag;
};

} // namespace VARO
