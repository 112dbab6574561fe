/*
 * Builds and updates what the automatic guide draws over the building view: the step counter, a
 * frame with the current step's parts, and the preview of a sub-assembly with the model it joins.
 * CreateOverlay makes the fixed pieces once, from textures that have to be loaded by then, while
 * the brick pictures are made and dropped as the guide moves. UpdateStepPartsPicture and
 * UpdatePreview read the application's current generator, so they belong after a navigation has
 * moved its cursor. The preview's titles are left to Lua methods called by name.
 */
#include "KIVLib/Modes/BGAutomaticMode.h"

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"
#include "KIVLib/BuildingInstructions/BIGenerator.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Script/LuaMethods.h"
#include "UI/RenderControl.h"
#include "UI/SliderControl.h"

#include <algorithm>
#include <string>

namespace VARO {

namespace {

constexpr u32 kCreateStyle = 7;
constexpr u32 kStepTotalFont = 13;
constexpr u32 kStepNumberFont = 16;
constexpr float kFrameSide = 200.0f;
constexpr float kQuadrantSide = 100.0f;
constexpr float kOverlayMargin = 20.0f;
constexpr float kPreviewHeight = 173.0f;
// The preview stacks below the parts frame: margin 20 + frame 200 + top strip 34 = 254. A change
// to one of these sizes has to be carried over here by hand.
constexpr float kAssemblyPreviewY = 254.0f;
// Assembly picture at 254 + its height 173 + middle strip 41 = 468.
constexpr float kModelPreviewY = 468.0f;
// Equals the length of partPictures and partsQuadrants, which are indexed by the place on the
// page.
constexpr u32 kPageSize = 4;

const Vector2 kQuadrantPlaces[4] = {{0.0f, 0.0f}, {100.0f, 0.0f}, {0.0f, 100.0f}, {100.0f, 100.0f}};
const Rect kQuadrantImages[4] = {Rect(Vector2(209, 217), 100, 100), Rect(Vector2(311, 217), 100, 100),
                                 Rect(Vector2(209, 319), 100, 100), Rect(Vector2(311, 319), 100, 100)};
const Rect kPreviewTopImage(Vector2(1, 29), 200, 34);
const Rect kPreviewMiddleImage(Vector2(1, 65), 200, 41);
const Rect kPreviewBottomImage(Vector2(1, 108), 200, 8);
const Rect kAssemblyPreviewBackground(Vector2(10, 50), 10, 10);
const Rect kModelPreviewBackground(Vector2(20, 90), 10, 10);
const Rect kSliderTrack(Vector2(587, 45), 150, 32);
const Rect kThumb(Vector2(587, 10), 10, 30);
const Rect kThumbOver(Vector2(599, 10), 10, 30);
const Rect kThumbDown(Vector2(611, 10), 10, 30);
const Rect kThumbDisabled(Vector2(623, 10), 10, 30);

String Decimal(u32 value)
{
    return String(std::to_string(value).c_str());
}

// The first page of up to four bricks to show when the cursor is `passed` events into its
// step: the page that holds the latest part, the finished page at a page boundary, and the
// last page when other events push the count past the step's bricks.
u32 FirstShownBrick(u32 passed, u32 brickCount)
{
    // Rounds down to a page start: 5 passed with 5 bricks gives 4, so the page shows the fifth
    // brick alone.
    u32 start = passed - passed % kPageSize;
    // A count that just fills its pages would start an empty one: 4 passed with 4 bricks gives 4,
    // which goes back to 0. With no bricks the start stays 0, as subtracting a page would wrap.
    if (start == brickCount)
        start = start <= kPageSize - 1 ? 0 : start - kPageSize;
    // Events without a brick can carry the count past the end: 9 passed with 6 bricks gives 8, and
    // the last page starts at 5 - 5 % 4 = 4.
    if (start > brickCount && brickCount > 0)
        start = (brickCount - 1) - (brickCount - 1) % kPageSize;
    return start;
}

} // namespace

// Returns null if either creation call fails, and callers pass that on as a failed overlay. The
// piece gets a size here, while place, image and visibility are left to the caller.
RefPointer<RenderControl> BGAutomaticMode::CreateOverlayPiece(Control* pieceParent, const Vector2& pieceSize)
{
    RefPointer<RenderControl> piece = Make<RenderControl>(GetManager());
    if (!piece->OnCreate() || !piece->Create(pieceParent, nullptr, kCreateStyle, Rect(), 0, false))
        return nullptr;
    piece->SetSize(pieceSize);
    return piece;
}

// Stops at the first piece that fails and returns false, leaving the pieces made so far in their
// members. The other methods therefore test the pointers before using them.
bool BGAutomaticMode::CreateOverlay()
{
    BrickConnectSceneControl* view = GetSceneControl();
    partsFrame = CreateOverlayPiece(view, Vector2(kFrameSide, kFrameSide));
    if (!partsFrame)
        return false;
    // The offsets are negative to move inwards from the near edges, while the counter uses
    // positive ones from the far edge.
    partsFrame->SetAnchor(AxisHorizontal, AlignNear, AlignNear, -kOverlayMargin, nullptr);
    partsFrame->SetAnchor(AxisVertical, AlignNear, AlignNear, -kOverlayMargin, nullptr);
    partsFrame->SetEnable(true);
    partsFrame->SetVisible(false);
    partsFrame->SetTransparent(true);
    for (u32 i = 0; i < 4; ++i)
    {
        partsQuadrants[i] = CreateOverlayPiece(partsFrame.Get(), Vector2(kQuadrantSide, kQuadrantSide));
        if (!partsQuadrants[i])
            return false;
        partsQuadrants[i]->SetPosition(kQuadrantPlaces[i]);
        partsQuadrants[i]->SetTransparent(true);
        partsQuadrants[i]->SetImage(guideTexture.Get(), &kQuadrantImages[i]);
        partsQuadrants[i]->SetVisible(true);
    }
    return CreatePreviewFrame() && CreateCounterTexts() && CreateSlider();
}

// Chains three strips downwards, each anchored to the one above, so moving the top strip moves the
// whole frame. The brick pictures are not part of this chain: they stand at fixed heights from the
// view's edge.
bool BGAutomaticMode::CreatePreviewFrame()
{
    BrickConnectSceneControl* view = GetSceneControl();
    const std::pair<RefPointer<RenderControl>*, const Rect*> pieces[] = {
        {&previewFrameTop, &kPreviewTopImage},
        {&previewFrameMiddle, &kPreviewMiddleImage},
        {&previewFrameBottom, &kPreviewBottomImage},
    };
    for (const auto& [piece, pieceImage] : pieces)
    {
        *piece = CreateOverlayPiece(view, pieceImage->GetSize());
        if (!*piece)
            return false;
        (*piece)->SetImage(guideTexture.Get(), pieceImage);
        (*piece)->SetVisible(false);
    }
    previewFrameTop->SetAnchor(AxisHorizontal, AlignNear, AlignNear, -kOverlayMargin, nullptr);
    previewFrameTop->SetAnchor(AxisVertical, AlignNear, AlignNear, -(kOverlayMargin + kFrameSide), nullptr);
    previewFrameMiddle->SetAnchor(AxisHorizontal, AlignNear, AlignNear, 0.0f, previewFrameTop.Get());
    // Leaves a gap of one picture height below the top strip: it ends at 220 + 34 = 254, so this
    // strip starts at 427 and ends at 468, where the model picture begins.
    previewFrameMiddle->SetAnchor(AxisVertical, AlignNear, AlignFar, -kPreviewHeight, previewFrameTop.Get());
    previewFrameBottom->SetAnchor(AxisHorizontal, AlignNear, AlignNear, 0.0f, previewFrameMiddle.Get());
    previewFrameBottom->SetAnchor(AxisVertical, AlignNear, AlignFar, -kPreviewHeight, previewFrameMiddle.Get());
    return true;
}

bool BGAutomaticMode::CreateCounterTexts()
{
    BrickConnectSceneControl* view = GetSceneControl();
    stepTotalText = KIVControlMaking::CreateTextControl(view, GetManager(),
                                                        KIVControlMaking::ApplicationFont(kStepTotalFont), String());
    stepNumberText = KIVControlMaking::CreateTextControl(view, GetManager(),
                                                         KIVControlMaking::ApplicationFont(kStepNumberFont), String());
    if (!stepTotalText || !stepNumberText)
        return false;
    stepTotalText->SetVisible(false);
    stepNumberText->SetVisible(false);
    // Needs both texts to exist, since it also anchors them to each other.
    SetStepCounter(0, 0);
    return true;
}

// Unlike the other pieces the slider is created without a parent, so this method does not place it
// over the view.
bool BGAutomaticMode::CreateSlider()
{
    slider = Make<SliderControl>(GetManager(), 0.0f, 1.0f, 1.0f, 0.0f);
    if (!slider->CreateParts(String()) || !slider->Create(nullptr, nullptr, kCreateStyle, Rect(), 0, true))
    {
        // Dropped on failure so that the null tests elsewhere do not take a half-made slider for a
        // usable one.
        slider = nullptr;
        return false;
    }
    slider->SetImages(skinTexture.Get(), kSliderTrack, kThumb, kThumbOver, kThumbDown, kThumbDisabled, 0.0f, nullptr,
                      Rect(), Vector2(), Rect(), Vector2());
    return true;
}

// Splits the counter over two controls with fonts of their own: step 3 of 12 becomes "3" and
// "/12". Does nothing until both controls exist.
void BGAutomaticMode::SetStepCounter(u32 current, u32 total)
{
    if (!stepTotalText || !stepNumberText)
        return;
    stepTotalText->SetText(String((std::string("/") + std::to_string(total)).c_str()));
    stepTotalText->ResizeToFitText(0);
    stepNumberText->SetText(Decimal(current));
    stepNumberText->ResizeToFitText(0);
    // Comes after both resizes, because the texts are placed by each other's edges and their sizes
    // change with the number of digits.
    AnchorCounterTexts();
}

// The two texts hang on each other, but on different axes: the number takes its horizontal place
// from the total, and the total its vertical place from the number. Anchoring both ways on one
// axis would be circular.
void BGAutomaticMode::AnchorCounterTexts()
{
    stepNumberText->SetAnchor(AxisHorizontal, AlignFar, AlignNear, 0.0f, stepTotalText.Get());
    stepNumberText->SetAnchor(AxisVertical, AlignNear, AlignNear, -40.0f, nullptr);
    stepTotalText->SetAnchor(AxisHorizontal, AlignFar, AlignFar, kOverlayMargin, nullptr);
    stepTotalText->SetAnchor(AxisVertical, AlignFar, AlignFar, 8.0f, stepNumberText.Get());
}

void BGAutomaticMode::ReleasePartPictures()
{
    for (RefPointer<Control>& picture : partPictures)
    {
        // Takes the picture out of its frame before the reference goes, so that it leaves the
        // display even if something else still holds it.
        if (picture)
            picture->SetParent(nullptr, nullptr);
        picture = nullptr;
    }
}

void BGAutomaticMode::ReleasePreviewPictures()
{
    SetPreviewAssembly(false, nullptr);
    SetPreviewModel(false, nullptr);
}

void BGAutomaticMode::ShowPreviewFrame(bool show)
{
    for (RenderControl* piece : {previewFrameTop.Get(), previewFrameMiddle.Get(), previewFrameBottom.Get()})
    {
        if (piece)
            piece->SetVisible(show);
    }
}

// Returns the display to an empty guide without changing the visibility of the counter or the
// frames.
void BGAutomaticMode::ResetGuideDisplay()
{
    ReleasePartPictures();
    if (slider)
    {
        // The slider is not observed while its range is reset, so that a value change caused by
        // the reset is not handled as a navigation. The earlier state is restored rather than
        // observation simply being turned on, as it may have been off.
        const bool observed = observingSlider;
        ObserveSlider(false);
        slider->SetRange(0.0f, 1.0f, 1.0f, 0.0f);
        ObserveSlider(observed);
    }
    SetStepCounter(0, 0);
    ReleasePreviewPictures();
}

// Hiding also drops the pictures. Showing brings back just the counter and the parts frame: the
// pictures return with UpdateStepPartsPicture, and the preview with UpdatePreview.
void BGAutomaticMode::ShowGuideDisplay(bool show)
{
    if (!show)
    {
        ReleasePartPictures();
        // The preview's titles leave with its frame: left standing, a guide entered again
        // would show them on its bare background over no pictures.
        if (previewFrameTop && previewFrameTop->IsVisible())
            CallScriptMethod("HidePreview");
        ReleasePreviewPictures();
        ShowPreviewFrame(false);
    }
    for (RenderControl* control : {stepNumberText.Get(), stepTotalText.Get(), partsFrame.Get()})
    {
        if (control)
            control->SetVisible(show);
    }
}

// Puts the brick's picture at the holder's corner and keeps it under the index, which must be
// below 4. Callers release the former pictures first.
void BGAutomaticMode::ShowPartPicture(u32 index, BIBrick* brick, Control* holder, float side)
{
    const RefPointer<BricksControl> picture = CreateBrickPictureControl(brick);
    // A brick without primitive bricks leaves its place empty.
    if (!picture)
        return;
    picture->SetParent(holder, nullptr);
    picture->SetPosition(Vector2(0.0f, 0.0f));
    picture->SetSize(Vector2(side, side));
    picture->SetEnable(true);
    picture->SetVisible(true);
    partPictures[index] = picture.Get();
}

// Rebuilds the part pictures from the events between the last step event and the cursor. The old
// pictures go first, so each early return leaves the frame empty.
void BGAutomaticMode::UpdateStepPartsPicture()
{
    ReleasePartPictures();
    BIGenerator* generator = application->GetCurrentGenerator();
    if (!generator || !generator->GetEvent(0) || !partsFrame)
        return;
    // Only the parts placed so far count: the page follows the latest of them, so the parts
    // still to come do not show ahead of it.
    u32 passed = 0;
    BasicArray<BIBrick*> latestFirst;
    // Walks backwards: offset 0 is the event just passed, and lower offsets are older ones.
    for (int offset = 0;; --offset)
    {
        BIEvent* event = generator->GetEvent(offset);
        // The events ran out before a step event was met, so there is no step to show parts for.
        if (!event)
            return;
        if (event->GetKind() == BIEvent::StepKind)
            break;
        ++passed;
        if (event->GetKind() == BIEvent::BrickKind && event->GetBrick())
            latestFirst.Append(event->GetBrick());
    }
    BasicArray<BIBrick*> placed;
    // Turns the bricks back into placing order, which decides both their page and which part
    // stands for a wire.
    for (u32 i = latestFirst.GetSize(); i > 0; --i)
        placed.Append(latestFirst[i - 1]);
    const BasicArray<BIBrick*> bricks = PicturedBricks(placed);
    // Parts merged into one picture must not count towards the page. Six events placing five parts
    // of one wire and one other brick give 6 - (6 - 2) = 2, which stays on the first page.
    passed -= placed.GetSize() - bricks.GetSize();
    // A sub-assembly that is the step's sole brick gets the whole frame instead of one quadrant.
    if (bricks.GetSize() == 1 && bricks[0]->GetKind() == BIBrick::SubstepKind)
    {
        ShowPartPicture(0, bricks[0], partsFrame.Get(), kFrameSide);
        return;
    }
    const u32 count = bricks.GetSize();
    const u32 start = FirstShownBrick(passed, count);
    // The inner minimum keeps the unsigned subtraction from wrapping when the start lies past the
    // count, as with 4 events passed and no brick among them.
    const u32 shown = std::min(count - std::min(start, count), kPageSize);
    for (u32 j = 0; j < shown; ++j)
        ShowPartPicture(j, bricks[start + j], partsQuadrants[j].Get(), kQuadrantSide);
}

// Keeps the first placed part of each model brick: two parts of one wire followed by a plate give
// two pictures.
BasicArray<BIBrick*> BGAutomaticMode::PicturedBricks(const BasicArray<BIBrick*>& placed)
{
    BasicArray<BIBrick*> pictured;
    for (BIBrick* brick : placed)
    {
        // Bricks that are not primitive match nothing here, so each of them keeps its own picture.
        // The kind is tested before the casts, which would be invalid for other kinds.
        const auto ofOneBrick = [brick](BIBrick* shown)
        {
            return brick->IsPrimitive() && shown->IsPrimitive() &&
                   BIBrick::AreOfOneModelBrick(static_cast<BIBrickPrimitive*>(brick),
                                               static_cast<BIBrickPrimitive*>(shown));
        };
        if (std::none_of(pictured.begin(), pictured.end(), ofOneBrick))
            pictured.Append(brick);
    }
    return pictured;
}

// Acts on entering or leaving a sub-assembly; on other moves the preview stays as it is.
void BGAutomaticMode::UpdatePreview()
{
    BIGenerator* generator = application->GetCurrentGenerator();
    const u32 depth = application->GetGeneratorDepth();
    // At the very start of the model nothing is touched, and the level is not marked either.
    if (depth == 1 && generator && generator->GetCursor() == 0)
        return;
    const u32 assemblies = application->GetAssemblyCount();
    if (application->HasEnteredSubassembly() || application->HasLeftSubassembly())
    {
        // The top level has no preview, and neither has the second level when there are two or
        // more assemblies. With one assembly the second level shows it, and so do deeper levels.
        if (depth == 1 || (depth == 2 && assemblies >= 2))
        {
            CallScriptMethod("HidePreview");
            ReleasePreviewPictures();
            ShowPreviewFrame(false);
        }
        else if (generator)
        {
            CallScriptMethod("ShowPreview");
            BIGenerator* parentGenerator = application->GetParentGenerator();
            const RefPointer<BIBrick> model =
                parentGenerator ? parentGenerator->GetBrickForEventRange(0, parentGenerator->GetCursor()) : RefPointer<BIBrick>();
            // Offset 1 is the event at the cursor's index.
            int next = 0;
            // The assembly is shown up to its next sub-assembly event, or whole if none follows.
            // With the cursor at 5 and the event found at offset 3, the range ends at index 5 + 3
            // - 1 = 7.
            const u32 last = generator->FindNextEventIndexOfKind(BIBrick::SubstepKind, next, 1)
                                 ? generator->GetCursor() + static_cast<u32>(next) - 1
                                 : generator->GetEventCount();
            const RefPointer<BIBrick> assembly = generator->GetBrickForEventRange(0, last);
            SetPreviewAssembly(true, assembly.Get());
            SetPreviewModel(true, model.Get());
            ShowPreviewFrame(true);
        }
    }
    // Applies to stepping back by single parts; leaving by a step or forwards does not clear the
    // active parts here.
    if (application->HasLeftSubassembly() && lastNavigation == kPreviousPartNavigation && generator)
    {
        int next = 0;
        if (generator->FindNextEventIndexOfKind(BIBrick::SubstepKind, next, 1))
            ClearActiveParts();
    }
    // Comes last, after both tests for an entered or left sub-assembly.
    application->MarkGeneratorLevel();
}

// Asking to show a null brick removes the present picture, so a range that yields no brick leaves
// no outdated preview.
void BGAutomaticMode::SetPreviewAssembly(bool show, BIBrick* brick)
{
    if (show && brick)
        previewAssemblyPicture = CreatePreviewPicture(brick, kAssemblyPreviewY, kAssemblyPreviewBackground);
    else if (previewAssemblyPicture)
    {
        previewAssemblyPicture->SetParent(nullptr, nullptr);
        previewAssemblyPicture = nullptr;
    }
}

void BGAutomaticMode::SetPreviewModel(bool show, BIBrick* brick)
{
    if (show && brick)
        previewModelPicture = CreatePreviewPicture(brick, kModelPreviewY, kModelPreviewBackground);
    else if (previewModelPicture)
    {
        previewModelPicture->SetParent(nullptr, nullptr);
        previewModelPicture = nullptr;
    }
}

// Makes an opaque picture with its own background. Returns null if there is no brick or no picture
// can be made for it.
RefPointer<Control> BGAutomaticMode::CreatePreviewPicture(BIBrick* brick, float y, const Rect& background)
{
    if (!brick)
        return nullptr;
    const RefPointer<BricksControl> picture = CreateBrickPictureControl(brick);
    if (!picture)
        return nullptr;
    picture->SetParent(GetSceneControl(), nullptr);
    picture->SetSize(Vector2(kFrameSide, kPreviewHeight));
    picture->SetEnable(true);
    picture->SetVisible(true);
    picture->SetAnchor(AxisHorizontal, AlignNear, AlignNear, -kOverlayMargin, nullptr);
    picture->SetAnchor(AxisVertical, AlignNear, AlignNear, -y, nullptr);
    picture->SetImage(guideTexture.Get(), &background);
    picture->SetTransparent(false);
    picture->Invalidate(false);
    return RefPointer<Control>(picture.Get());
}

// Reaches the Lua side through the mode's binding and does nothing without one. "ShowPreview" and
// "HidePreview" passed here are script names, not calls to the BGMode methods so named.
void BGAutomaticMode::CallScriptMethod(const char* name)
{
    if (LuaBrickMode* binding = GetScriptBinding())
        CallBoundLuaMethod(binding, name, false, 0);
}

} // namespace VARO
