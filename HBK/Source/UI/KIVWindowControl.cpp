/*
 * Builds a skinned window and keeps its frame, caption and buttons fitted to its size. Create sets
 * the borders and limits, loads the skin and, if asked, makes the minimise and restore buttons,
 * which share one place and take turns being visible. A size change moves the buttons and the
 * caption's right edge, while a click leads to Minimize or Restore, whose handlers swap the
 * buttons. Drawing pairs two tables of nine pieces by index, one in skin pixels and one in window
 * coordinates.
 */
#include "UI/KIVWindowControl.h"

#include "UI/ControlKitServices.h"
#include "UI/ControlRenderContext.h"
#include "UI/DragControl.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float CaptionLeft = 10.0f;
constexpr float CaptionBottom = 16.0f;
// Room the caption leaves on the right for the buttons.
constexpr float CaptionRightReserve = 55.0f;
const Vector2 MinimumWindowSize(30.0f, 28.0f);
const Vector2 ButtonImageSize(13.0f, 13.0f);
constexpr float ButtonImageLeft[ButtonControl::StateCount] = {52.0f, 68.0f, 84.0f, 100.0f};

// The order is left side, bottom left, bottom, bottom right, right side, top right, top, top left,
// middle. GetFramePieceRect must list its pieces in the same order, since DrawFrame pairs them by
// index.
const Rect FrameSkinRects[KIVWindowControl::FramePieceCount] = {
    Rect(36, 250, 41, 308), Rect(36, 308, 41, 317), Rect(41, 308, 48, 317),
    Rect(48, 308, 57, 317), Rect(48, 250, 57, 308), Rect(48, 232, 57, 250),
    Rect(41, 232, 48, 250), Rect(36, 232, 41, 250), Rect(41, 250, 48, 308)};

} // namespace

KIVWindowControl::KIVWindowControl(ControlManager* owner) : WindowControl(owner) {}

KIVWindowControl::~KIVWindowControl() = default;

void KIVWindowControl::FinalRelease()
{
    minimizeButton = nullptr;
    restoreButton = nullptr;
    WindowControl::FinalRelease();
}

bool KIVWindowControl::Create(bool withButtons, bool withClickSound)
{
    // Clears only the keyboard focus flag and leaves the other interaction flags as they were.
    if (!Initialize() || !SetInteractionFlags(GetInteractionFlags() & ~InteractionKeyboardFocus))
        return false;
    SetBorders(2.0f, 2.0f, 12.0f, 10.0f, 18.0f, 5.0f);
    // The caption starts with no width, both edges at 10; OnSizeChanged moves the right edge once
    // the window has a size.
    SetCaptionRect(Rect(CaptionLeft, 0.0f, CaptionLeft, CaptionBottom));
    SetCaptionColors(Color::FromBytes(0, 0, 0, 255), Color::FromBytes(64, 128, 255, 128));
    // Kept apart from the drag limit, so that SetMinimumContentSize has a fixed lower bound
    // however often it is called.
    minimumSize = MinimumWindowSize;
    SetMinimumDragSize(MinimumWindowSize);
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    ControlKitServices* services = ControlKitServices::Get();
    if (!renderManager || !services)
        return false;
    RefPointer<Texture> skin =
        services->LoadTexture(String(ControlKitServices::SkinPicture), renderManager->GetRender());
    if (!skin)
        return false;
    SetSkin(skin.Get());
    return withButtons ? CreateButtons(withClickSound) : true;
}

bool KIVWindowControl::CreateButtons(bool withClickSound)
{
    minimizeButton = MakeButton(StyleVisible | StyleEnabled | StyleActive, 0.0f, withClickSound);
    if (!minimizeButton)
        return false;
    // Created without StyleVisible because a window starts out not minimised; OnMinimized shows
    // it.
    restoreButton = MakeButton(StyleEnabled | StyleActive, 32.0f, withClickSound);
    if (!restoreButton)
        return false;
    PlaceButtons();
    return true;
}

// The two buttons differ only in style and in imageTop, the row of the skin that holds their
// pictures. Needs the skin to be set, as GetSkin supplies the texture for each state.
RefPointer<ButtonControl> KIVWindowControl::MakeButton(u32 style, float imageTop, bool withClickSound)
{
    RefPointer<ButtonControl> button = Make<ButtonControl>(GetManager());
    if (!button->OnCreate() ||
        !button->Control::Create(this, nullptr, style, Rect(Vector2(0.0f, 3.0f), 0.0f, 0.0f), 0, true))
        return RefPointer<ButtonControl>();
    for (u32 stateIndex = 0; stateIndex < ButtonControl::StateCount; ++stateIndex)
    {
        ButtonControl::StateDescription description =
            *button->GetStateDescription(static_cast<int>(stateIndex));
        description.texture = GetSkin();
        description.imageRect = Rect(Vector2(ButtonImageLeft[stateIndex], imageTop), ButtonImageSize);
        button->SetStateDescription(static_cast<int>(stateIndex), description);
    }
    ControlKitServices* services = ControlKitServices::Get();
    if (withClickSound && services)
        services->AddButtonClickSound(button.Get());
    ControlObserver::Connect(button.Get());
    return button;
}

void KIVWindowControl::PlaceButtons()
{
    // Both buttons get the same position, as only one is meant to show at a time. In a window 200
    // wide they start at x 176. Either may be null, for instance in a window made without buttons.
    for (ButtonControl* button : {minimizeButton.Get(), restoreButton.Get()})
        if (button)
            button->SetPosition(Vector2(GetSize().x - 24.0f, 3.0f));
}

// Turns a content size into a window size by adding the side borders to the width, and the bottom
// border and caption height to the height. A window that is too small grows at once; a larger one
// keeps its size. The result never falls below minimumSize, so tiny content still gives at least
// 30 by 28 after Create.
void KIVWindowControl::SetMinimumContentSize(const Vector2& contentSize)
{
    const Vector2 minimum(std::max(contentSize.x + GetBorderLeft() + GetBorderRight(), minimumSize.x),
                          std::max(contentSize.y + GetBorderBottom() + GetCaptionHeight(), minimumSize.y));
    const Vector2 current = GetSize();
    if (current.x < minimum.x || current.y < minimum.y)
        SetSize(Vector2(std::max(current.x, minimum.x), std::max(current.y, minimum.y)));
    SetMinimumDragSize(minimum);
}

void KIVWindowControl::OnSizeChanged(const Vector2&)
{
    PlaceButtons();
    Rect captionArea = GetCaptionRect();
    // At width 200 the caption ends at 145. At width 50 the difference would be -5, so the edge
    // stays at the left one, 10, and the area is empty instead of reversed.
    captionArea.max.x = std::max(GetSize().x - CaptionRightReserve, captionArea.min.x);
    SetCaptionRect(captionArea);
}

void KIVWindowControl::OnWindowActivated()
{
    SetCaptionShadow(true);
}

void KIVWindowControl::OnWindowDeactivated()
{
    SetCaptionShadow(false);
}

void KIVWindowControl::OnMinimized()
{
    if (minimizeButton)
        minimizeButton->SetVisible(false);
    if (restoreButton)
        restoreButton->SetVisible(true);
}

void KIVWindowControl::OnRestored()
{
    if (minimizeButton)
        minimizeButton->SetVisible(true);
    if (restoreButton)
        restoreButton->SetVisible(false);
}

void KIVWindowControl::UpdateCursor(const Vector2& point)
{
    if (GetDragState().sizeAllowed)
        WindowControl::UpdateCursor(point);
}

u32 KIVWindowControl::CursorFor(u32 code) const
{
    // Opposite corners are dragged along the same diagonal and so share a cursor; the other codes
    // are left to the base class.
    switch (code)
    {
    case DragTopLeft:
    case DragBottomRight:
        return 15;
    case DragTopRight:
    case DragBottomLeft:
        return 14;
    default:
        return WindowControl::CursorFor(code);
    }
}

void KIVWindowControl::OnMouseClicked(Control* sender, const Vector2& point, int button)
{
    OnButtonClicked(sender, point, button);
}

void KIVWindowControl::OnButtonClicked(Control* sender, const Vector2&, int button)
{
    // The null test matters: in a window without buttons minimizeButton is null too, and a null
    // sender would match it and minimise the window.
    if (button != 0 || !sender)
        return;
    if (sender == minimizeButton.Get())
        Minimize();
    else if (sender == restoreButton.Get())
        Restore();
}

Rect KIVWindowControl::GetFramePieceSkinRect(u32 index)
{
    return index < FramePieceCount ? FrameSkinRects[index] : Rect();
}

Rect KIVWindowControl::GetFramePieceRect(u32 index) const
{
    const float w = GetSize().x;
    const float h = GetSize().y;
    const float l = GetBorderLeft();
    const float r = GetBorderRight();
    const float b = GetBorderBottom();
    const float c = GetCaptionHeight();
    // Corners keep their width while the pieces between them stretch. At width 200 the bottom
    // piece runs from 11 to 189 and the top piece from 4 to 188.
    const Rect pieces[FramePieceCount] = {
        Rect(0, c, l, h - b),      Rect(0, h - b, 11, h),    Rect(11, h - b, w - 11, h),
        Rect(w - 11, h - b, w, h), Rect(w - r, c, w, h - b), Rect(w - 12, 0, w, c),
        Rect(4, 0, w - 12, c),     Rect(0, 0, 4, c),         Rect(l, c, w - r, h - b)};
    return index < FramePieceCount ? pieces[index] : Rect();
}

void KIVWindowControl::DrawFrame(ControlRenderContext& context)
{
    Texture* skin = GetSkin();
    const bool blend = skin->GetAlphaMode() != 0;
    // Texture coordinates are fractions of the storage size, so the skin pixels are divided by it:
    // with a storage width of 512, pixel 128 becomes 0.25. An empty size is turned away before the
    // division.
    const Vector2 storage = skin->GetStorageSize();
    if (storage.x <= 0.0f || storage.y <= 0.0f)
        return;
    for (u32 index = 0; index < FramePieceCount; ++index)
    {
        const Rect& area = FrameSkinRects[index];
        const Rect textureRect(area.min.x / storage.x, area.min.y / storage.y, area.max.x / storage.x,
                               area.max.y / storage.y);
        context.DrawTexturedRectangle(GetFramePieceRect(index), skin, textureRect, Color::White(), blend);
    }
}

} // namespace VARO
