/*
 * Builds one item of the grid as two layers: the item draws the frame and the file name, and a
 * child picture covers all but the name band. Mouse events therefore come by two routes, straight
 * to the item or from the picture through ControlObserver, and both end in the same highlight and
 * open steps. Opening takes the model from the picture and hands it to the application together
 * with the stored path.
 */
#include "KIVLib/Palettes/RecentModelsControl.h"

#include "KIVLib/Core/ApplicationServices.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "UI/ControlKitServices.h"

#include <cmath>

namespace VARO {

namespace {

constexpr u32 kHandCursor = 2;
constexpr u32 kNameFont = 0;
constexpr u32 kBufferTransparency = 2;
constexpr u32 kBufferWrapMode = 1;
constexpr float kWidthTolerance = 0.00001f;

// The frame's looks in the skin: left, top, right, bottom.
const Rect kNormalFrame(15.0f, 124.0f, 34.0f, 225.0f);
// Both frames measure 19 by 101, this one 21 further right, so switching between them changes only
// which part of the skin is drawn.
const Rect kHighlightedFrame(36.0f, 124.0f, 55.0f, 225.0f);

} // namespace

using RecentModelControl = RecentModelsControl::RecentModelControl;

RecentModelControl::RecentModelControl(ControlManager* owner) : RenderControl(owner) {}

RecentModelControl::~RecentModelControl() = default;

void RecentModelControl::FinalRelease()
{
    // Takes the last subject each time, because the list shrinks with every disconnect.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    RenderControl::FinalRelease();
}

bool RecentModelControl::Create(RecentModelsControl* list, const Path& modelPath)
{
    if (!list || !RenderControl::OnCreate())
        return false;
    if (!Control::Create(list, nullptr, Control::StyleShown, GetRect(), 0, true))
        return false;
    // Must be set before the two calls below: the picture loads from it and the name is taken from
    // it.
    path = modelPath;
    if (!CreatePicture(*list))
        return false;
    CreateFrameAndName(*list);
    return true;
}

bool RecentModelControl::CreatePicture(RecentModelsControl& list)
{
    // A file that is gone fails here, before a picture is made, so Create gives up as well.
    if (!path.FileExists())
        return false;
    picture = Make<StorageSceneControl>(GetManager(), list.GetSceneManager());
    // The model is read when the picture is first drawn.
    if (!picture->SetFilePath(path))
        return false;
    picture->SetParent(this, nullptr);
    picture->SetActive(true);
    picture->SetEnable(true);
    picture->SetVisible(true);
    // The band below the picture holds the file's name.
    picture->SetMarginAnchors(0.0f, 0.0f, 0.0f, kNameBand, nullptr);
    // The picture lies over the item, so it needs the mouse itself; the flag is added to those it
    // already has.
    picture->SetInteractionFlags(picture->GetInteractionFlags() | InteractionMouse);
    picture->SetCursorShape(kHandCursor, true);
    picture->SetBufferClearColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    picture->SetBufferFormat(kBufferTransparency, kBufferWrapMode, Vector2(2.0f, 1.0f));
    picture->SetBuffered(true);
    ControlObserver::Connect(picture.Get());
    return true;
}

void RecentModelControl::CreateFrameAndName(RecentModelsControl& list)
{
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse);
    SetCursorShape(kHandCursor, true);
    const float borders[3] = {9.0f, 0.0f, 9.0f};
    SetFrameBorders(borders, borders, true);
    SetDrawImageAsFrame(true);
    SetImage(list.GetSkin(), &kNormalFrame);

    ControlKitServices* services = ControlKitServices::Get();
    SetFont(services ? services->GetFont(kNameFont) : nullptr);
    SetTextAlignment(2, 1);
    SetVerticalAlignmentOffset(-3.0f);
    // Without wrapping the name stays on one line, and the layout cuts what does not fit.
    SetInteractionFlags(GetInteractionFlags() & ~InteractionWrapText);
    RefPointer<TextLayoutRender> layout;
    GetTextLayout(layout, true);
    if (layout)
        layout->SetTruncate(true);
    SetText(path.GetName());
}

void RecentModelControl::Highlight()
{
    SetImageRectangle(&kHighlightedFrame);
}

void RecentModelControl::Unhighlight()
{
    SetImageRectangle(&kNormalFrame);
}

void RecentModelControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // Too narrow an item keeps the width its name had.
    const float width = GetSize().x;
    // Past this test the width is above 6, so its floor is at least 6 and the unsigned cast never
    // sees a negative number. A width of 128.7 gives the name 122, and 6.5 gives 0.
    if (width - kTextInset > kWidthTolerance)
    {
        RefPointer<TextLayoutRender> layout;
        GetTextLayout(layout, false);
        if (layout)
            layout->SetWidth(static_cast<u32>(std::floor(width) - kTextInset));
    }
    RenderControl::OnRectangleChanged(oldPosition, oldSize);
}

void RecentModelControl::OnMouseEnter(const Vector2& point)
{
    Highlight();
    RenderControl::OnMouseEnter(point);
}

void RecentModelControl::OnMouseLeave(const Vector2& point)
{
    Unhighlight();
    RenderControl::OnMouseLeave(point);
}

void RecentModelControl::OnMouseClicked(const Vector2& point, int button)
{
    // OpenModel's own reference ends when it returns, but the base call below still needs the
    // item.
    const RefPointer<RecentModelControl> keep(this);
    if (button == 0)
        OpenModel();
    RenderControl::OnMouseClicked(point, button);
}

void RecentModelControl::OnMouseEnter(Control* sender, const Vector2& /*point*/)
{
    if (sender == picture.Get())
        Highlight();
}

void RecentModelControl::OnMouseLeave(Control* sender, const Vector2& /*point*/)
{
    if (sender == picture.Get())
        Unhighlight();
}

void RecentModelControl::OnMouseClicked(Control* sender, const Vector2& /*point*/, int button)
{
    if (button == 0 && sender == picture.Get())
        OpenModel();
}

void RecentModelControl::OpenModel()
{
    // Opening puts the file at the head of the list, which may drop this very item.
    const RefPointer<RecentModelControl> keep(this);
    ApplicationServices* application = ApplicationServices::Get();
    if (!application || !picture)
        return;
    // If the worker has not delivered yet, this reads the file at once, so a picture still loading
    // can be opened too. An unreadable file gives null and the click does nothing.
    const RefPointer<StorageScene2> model(picture->GetStorageScene());
    if (model)
        application->OpenStoredModel(path, model.Get());
}

} // namespace VARO
