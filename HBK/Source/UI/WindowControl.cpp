/*
 * Runs a framed window as a state machine over three things: the frame part being dragged, whether
 * the window is collapsed, and whether it holds the keyboard focus. A press picks a frame part,
 * moves hand that part to DragControl, and release or loss of capture ends it. Sizes flow both
 * ways: a changed window rectangle lays out the content, and a content that resizes itself makes
 * the window wrap it. LayoutContent breaks that circle by unhooking the observer. Initialize has
 * to succeed before focus changes reach the window, and FinalRelease undoes all the observer
 * links.
 */
#include "UI/WindowControl.h"

#include "Base/ObjectFactory.h"
#include "Platform/Qt/Font.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/DragControl.h"

#include <algorithm>

namespace VARO {

namespace {

// The font kind of title bars.
constexpr u32 TitleBarFontKind = 8;

bool IsDragCode(u32 code)
{
    switch (code)
    {
    case DragMove:
    case DragLeft:
    case DragTop:
    case DragRight:
    case DragBottom:
    case DragTopLeft:
    case DragTopRight:
    case DragBottomLeft:
    case DragBottomRight:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowControl::WindowControl(ControlManager* owner) : Control(owner)
{
    drag.sizeAllowed = true;
    drag.positionAllowed = true;
    drag.constrained = true;
}

WindowControl::~WindowControl() = default;

void WindowControl::FinalRelease()
{
    // Works from the end of the list and relies on Disconnect shortening it, or the loop would not
    // finish. The observer links go before the base class tears the control down.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    ControlManagerObserver::Disconnect();
    Control::FinalRelease();
}

bool WindowControl::HitTest(const Vector2&)
{
    return true;
}

bool WindowControl::Initialize()
{
    // The new flags are added to those already set. If they are refused, the manager is not
    // observed, so focus changes will not activate the window.
    if (!SetInteractionFlags(GetInteractionFlags() | InteractionMouse | InteractionKeyboardFocus))
        return false;
    ControlManagerObserver::Connect(GetManager());
    return true;
}

RefPointer<TextLayoutRender> WindowControl::CreateCaptionLayout()
{
    ObjectFactory* factory = GetManager()->GetObjectFactory();
    if (!factory)
        return nullptr;
    Font::SystemTypeFontArgs fontArgs;
    fontArgs.type = TitleBarFontKind;
    const RefPointer<Font> font = factory->Make<Font>(&fontArgs);
    TextLayout::CreateArgs layoutArgs;
    const RefPointer<TextLayoutRender> layout = factory->Make<TextLayoutRender>(&layoutArgs);
    if (!font || !layout)
        return nullptr;
    layout->SetFont(font.Get());
    layout->SetTruncate(true);
    // A caption rectangle with negative width is cut to 0 first, because converting a negative
    // float to an unsigned integer is undefined.
    layout->SetWidth(static_cast<u32>(std::max(captionRect.GetWidth(), 0.0f)));
    return layout;
}

void WindowControl::SetContent(Control* newContent)
{
    if (newContent == content.Get())
        return;
    // The new control is prepared before the old one is touched, so a refusal at any of the three
    // steps leaves the present content in place.
    if (newContent &&
        !(newContent->SetActive(true) && newContent->SetEnable(true) && newContent->SetVisible(true)))
        return;
    if (content)
    {
        content->SetParent(nullptr, nullptr);
        ControlObserver::Disconnect(content.Get());
    }
    content = newContent;
    if (!content)
        return;
    // Sized before it is observed, so that this first layout does not come back as a content
    // resize.
    content->SetRect(GetContentArea());
    ControlObserver::Connect(content.Get());
    content->SetParent(this, this);
}

bool WindowControl::SetCaption(const String& text)
{
    // The layout is made on first use. After a failure the pointer stays null, and the next call
    // tries again.
    if (!caption)
    {
        caption = CreateCaptionLayout();
        if (!caption)
            return false;
    }
    caption->SetText(text);
    return true;
}

void WindowControl::SetResizable(bool isResizable)
{
    resizable = isResizable;
    // While collapsed, only the wish is stored; Restore copies it into the drag state.
    if (!minimized)
        drag.sizeAllowed = isResizable;
}

void WindowControl::Minimize()
{
    if (minimized)
        return;
    // Set before SetSize, because OnRectangleChanged chooses its branch by this flag: the
    // collapsed size must not be raised to the minimum drag size, nor the content squeezed into
    // it.
    minimized = true;
    if (content)
        content->SetVisible(false);
    drag.sizeAllowed = false;
    SetSize(GetCollapsedSize());
    OnMinimized();
}

void WindowControl::Restore()
{
    if (!minimized)
        return;
    minimized = false;
    if (content)
        content->SetVisible(true);
    drag.sizeAllowed = resizable;
    // The content was not laid out while collapsed, so its own size still tells how large the
    // window was. With side borders of 4, a bottom border of 4, a top of 30 and content of 200 by
    // 100, the window becomes 208 by 134.
    SetSize(SizeWrapping(content ? content->GetSize() : Vector2(0.0f, 0.0f)));
    OnRestored();
}

Rect WindowControl::GetContentArea() const
{
    // The inverse of SizeWrapping: a window of 208 by 134 with those borders gives edges 4, 30,
    // 204 and 130, which is 200 by 100 again.
    return Rect(borderLeft, ContentTop(), GetSize().x - borderRight, GetSize().y - borderBottom);
}

Vector2 WindowControl::GetCollapsedSize() const
{
    const float contentWidth = content ? content->GetSize().x : 0.0f;
    // The width follows the content but never drops below 20, while the height leaves the content
    // out altogether.
    return Vector2(std::max(borderLeft + borderRight + contentWidth, 20.0f), ContentTop() + borderBottom);
}

Vector2 WindowControl::SizeWrapping(const Vector2& contentSize) const
{
    return Vector2(borderLeft + borderRight + contentSize.x, ContentTop() + borderBottom + contentSize.y);
}

// Tests the side borders first, then top and bottom, and the caption last, so a border wins where
// it overlaps the caption bar. With height 100, left border 4 and corner size 10, x = 2 gives the
// top left corner at y = 5, the left edge at y = 50 and the bottom left corner at y = 95.
u32 WindowControl::HitTestFrame(const Vector2& point) const
{
    const float width = GetSize().x;
    const float height = GetSize().y;
    if (point.x < 0.0f || point.y < 0.0f || point.x >= width || point.y >= height)
        return HitNone;
    const auto alongEdge = [this](float coordinate, float length, u32 nearCorner, u32 edge, u32 farCorner) {
        // The near corner is tested first, so it wins when the edge is shorter than two corners.
        if (coordinate < cornerSize)
            return nearCorner;
        return coordinate < length - cornerSize ? edge : farCorner;
    };
    if (point.x < borderLeft)
        return alongEdge(point.y, height, DragTopLeft, DragLeft, DragBottomLeft);
    if (point.x >= width - borderRight)
        return alongEdge(point.y, height, DragTopRight, DragRight, DragBottomRight);
    if (point.y < borderTop)
        return alongEdge(point.x, width, DragTopLeft, DragTop, DragTopRight);
    if (point.y >= height - borderBottom)
        return alongEdge(point.x, width, DragBottomLeft, DragBottom, DragBottomRight);
    return point.y < captionHeight ? HitCaption : HitNone;
}

void WindowControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == 0 && !IsDragging())
    {
        // A press inside the frame yields HitNone, which also means "not dragging", so no separate
        // flag is needed.
        dragCode = HitTestFrame(point);
        if (IsDragging())
        {
            drag.grabPoint = point;
            // Taken once per drag; a parent resized during the drag does not change these bounds.
            // Without a parent they are empty.
            drag.bounds = Rect(GetParent() ? GetParent()->GetSize() : Vector2(0.0f, 0.0f));
            UpdateCursor(point);
        }
    }
    Control::OnMousePressed(point, button);
}

void WindowControl::OnMouseMoved(const Vector2& point)
{
    // A running drag goes to DragControl; the cursor follows the pointer only when nothing is
    // held.
    if (IsDragCode(dragCode))
        DragControl(drag, dragCode, point, this);
    else if (dragCode == HitNone)
        UpdateCursor(point);
    Control::OnMouseMoved(point);
}

void WindowControl::OnMouseReleased(const Vector2& point, int button)
{
    if (button == 0 && IsDragging())
    {
        // Cleared before the cursor update, so that the shape comes from the part now under the
        // pointer and not from the finished drag.
        dragCode = HitNone;
        UpdateCursor(point);
    }
    Control::OnMouseReleased(point, button);
}

void WindowControl::OnMouseCaptureLost()
{
    // No point comes with this event, so the cursor keeps its shape until the next move.
    dragCode = HitNone;
    Control::OnMouseCaptureLost();
}

u32 WindowControl::CursorFor(u32 code) const
{
    switch (code)
    {
    case HitCaption:
        // The shape changes at press and release because both set dragCode before calling
        // UpdateCursor.
        return IsDragging() ? 5 : 4;
    case DragLeft:
    case DragTopLeft:
        return 12;
    case DragTop:
    case DragTopRight:
        return 10;
    case DragRight:
    case DragBottomLeft:
        return 13;
    case DragBottom:
    case DragBottomRight:
        return 11;
    default:
        return 1;
    }
}

void WindowControl::UpdateCursor(const Vector2& point)
{
    // During a drag the held part decides, since the pointer may have left the border it started
    // on.
    SetCursorShape(CursorFor(IsDragging() ? dragCode : HitTestFrame(point)), true);
}

void WindowControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    const Vector2 current = GetSize();
    const bool sizeChanged = current != oldSize;
    if (!minimized)
    {
        // A size below the minimum is corrected by another SetSize, and the rest is left to the
        // notification that follows. With a minimum of 100 by 50, a size of 80 by 60 becomes 100
        // by 60. The check for a changed size lets plain moves through.
        if (sizeChanged && (current.x < drag.minimumSize.x || current.y < drag.minimumSize.y))
        {
            SetSize(
                Vector2(std::max(current.x, drag.minimumSize.x), std::max(current.y, drag.minimumSize.y)));
            return;
        }
        if (sizeChanged)
            OnSizeChanged(oldSize);
        LayoutContent();
    }
    else
    {
        const Vector2 collapsed = GetCollapsedSize();
        // While collapsed, any other size is pushed back; the comparison stops the repetition once
        // the size fits.
        if (current != collapsed)
        {
            SetSize(collapsed);
            return;
        }
        if (sizeChanged)
            OnSizeChanged(oldSize);
    }
    // Comes after OnSizeChanged, so a caption rectangle set in that hook counts in the same pass.
    UpdateCaptionWidth();
    Control::OnRectangleChanged(oldPosition, oldSize);
}

void WindowControl::LayoutContent()
{
    if (!content)
        return;
    // Unobserved meanwhile, so that the content's own notification does not size the window back.
    ControlObserver::Disconnect(content.Get());
    content->SetRect(GetContentArea());
    ControlObserver::Connect(content.Get());
}

void WindowControl::UpdateCaptionWidth()
{
    if (caption)
        caption->SetWidth(static_cast<u32>(std::max(captionRect.GetWidth(), 0.0f)));
}

void WindowControl::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    OnContentRectangleChanged(sender);
}

void WindowControl::OnContentRectangleChanged(Control* sender)
{
    // If the wrapped size is under the minimum, the window is widened and the content stretched to
    // fit: content 50 wide with borders of 4 asks for 58, and a minimum of 100 then makes the
    // content 92.
    if (!minimized && sender && sender == content.Get())
        SetSize(SizeWrapping(content->GetSize()));
}

void WindowControl::OnManagerKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus, u32)
{
    // The manager reports whether the mouse caused the change, the hook whether the keyboard did,
    // hence the negation.
    OnFocusChanged(!byMouse, oldFocus, newFocus);
}

void WindowControl::OnFocusChanged(bool, Control*, Control* newFocus)
{
    // Focus on the frame itself is passed to the content. The active state is left alone here and
    // changes when the content's own focus change is reported.
    if (newFocus == this && content)
    {
        content->SetFocus(true);
        return;
    }
    // A null newFocus counts as outside, so losing the focus entirely deactivates the window.
    // Moves between controls inside it change nothing and end in the last branch.
    const bool inside = newFocus && (newFocus == this || newFocus->IsDescendantOf(this));
    if (inside && !active)
    {
        MoveAfterSibling(nullptr);
        active = true;
        OnWindowActivated();
    }
    else if (!inside && active)
    {
        active = false;
        OnWindowDeactivated();
    }
    else
    {
        return;
    }
    // No repaint is requested while the manager is in the middle of drawing.
    if (!GetManager()->IsDrawing())
        Invalidate(false);
}

void WindowControl::SetBorders(float left, float top, float right, float bottom, float captionBarHeight,
                               float corner)
{
    // Only stores the values; content and caption keep their layout until the next rectangle
    // change.
    borderLeft = left;
    borderTop = top;
    borderRight = right;
    borderBottom = bottom;
    captionHeight = captionBarHeight;
    cornerSize = corner;
}

void WindowControl::SetCaptionColors(const Color& color, const Color& shadowColor)
{
    captionColor = color;
    captionShadowColor = shadowColor;
}

void WindowControl::SetSkin(Texture* texture)
{
    skinTexture = texture;
    skinOpaque = texture && texture->GetAlphaMode() == 0;
}

void WindowControl::Draw(ControlRenderContext& context)
{
    context.SetRenderMode(false);
    if (!content)
        context.DrawFilledRectangle(
            Rect(borderLeft, captionHeight, GetSize().x - borderRight, GetSize().y - borderBottom),
            Color::White(), false);
    // Without a skin neither frame nor caption is drawn, even if a caption text is set.
    if (skinTexture)
    {
        DrawFrame(context);
        DrawCaption(context);
    }
    Control::Draw(context);
}

void WindowControl::DrawCaption(ControlRenderContext& context)
{
    if (!caption)
        return;
    Vector2 origin = captionRect.min;
    caption->AlignPosition(captionRect.GetSize(), origin);
    const Rect textRect(origin, caption->GetSize());
    // The clip rectangle is brought into the window's own coordinates by undoing offset and scale:
    // a clip edge at 110 with offset 100 and scale 2 lies at 5. The scale must not be zero.
    const Rect visible((context.clip.min.x - context.offset.x) / context.scale.x,
                       (context.clip.min.y - context.offset.y) / context.scale.y,
                       (context.clip.max.x - context.offset.x) / context.scale.x,
                       (context.clip.max.y - context.offset.y) / context.scale.y);
    // Used only to decide whether any text would show; the rectangles drawn below are not cut to
    // it.
    const Rect shown = Rect(origin, captionRect.GetSize()).Intersect(textRect).Intersect(visible);
    Texture* texture = caption->GetTexture();
    if (shown.GetWidth() <= 0.0f || shown.GetHeight() <= 0.0f || !texture)
        return;
    // The shadow goes first, one unit right and down, so that the text covers it.
    if (captionShadow)
        context.DrawTexturedRectangle(Rect(origin + Vector2(1.0f, 1.0f), caption->GetSize()), texture,
                                      caption->GetTextureRect(), captionShadowColor, true);
    context.DrawTexturedRectangle(textRect, texture, caption->GetTextureRect(), captionColor, true);
}

} // namespace VARO
