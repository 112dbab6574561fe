/*
 * Builds a push button from nine skin pieces and four state pictures, then sizes it to its text.
 * CreateSkin sets up the pieces, the control, the state descriptions and the alignment in that
 * order, and ends in ResizeToFitText, which can be called again later with another width limit.
 */
#include "UI/KIVButtonControl.h"

#include "Platform/Qt/Font.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr u32 ButtonFont = 9;
constexpr u32 VerticalMargin = 4;
constexpr u32 HorizontalMargin = 10;
constexpr int CentreAlignment = 2;

// The nine pieces of the up picture; the other states sit beside it.
const Rect SkinPieces[StretchableButtonControl::PieceCount] = {
    Rect(Vector2(99, 171), 7, 8),  Rect(Vector2(106, 171), 2, 8),  Rect(Vector2(108, 171), 7, 8),
    Rect(Vector2(99, 179), 7, 10), Rect(Vector2(106, 179), 2, 10), Rect(Vector2(108, 179), 7, 10),
    Rect(Vector2(99, 189), 7, 8),  Rect(Vector2(106, 189), 2, 8),  Rect(Vector2(108, 189), 7, 8),
};
const Vector2 StateRegions[ButtonControl::StateCount] = {Vector2(99, 171), Vector2(117, 171),
                                                         Vector2(135, 171), Vector2(153, 171)};
// The size of the nine pieces together: 7 + 2 + 7 wide and 8 + 10 + 8 high. The state regions
// start 18 pixels apart, which leaves a gap of 2 between them.
const Vector2 StateRegionSize(16, 26);

} // namespace

KIVButtonControl::KIVButtonControl(ControlManager* owner) : StretchableButtonControl(owner) {}

KIVButtonControl::~KIVButtonControl() = default;

bool KIVButtonControl::CreateSkin(const String& text, Control* newParent, const Vector2& topLeft)
{
    if (!CreateStretchable(SkinPieces, VerticalMargin, HorizontalMargin))
        return false;
    // The control starts with an empty size because its text and font are not set yet.
    if (!Control::Create(newParent, nullptr, StyleVisible | StyleEnabled | StyleActive,
                         Rect(topLeft, Vector2()), 0, true))
        return false;
    ControlKitServices* services = ControlKitServices::Get();
    RefPointer<Texture> skin = services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                                                RenderControlManager::RenderOf(GetManager()))
                                        : nullptr;
    if (!skin)
        return false;
    RefPointer<Font> font = services->GetFont(ButtonFont);
    for (u32 stateIndex = 0; stateIndex < StateCount; ++stateIndex)
    {
        StateDescription description;
        description.texture = skin;
        description.imageRect = Rect(StateRegions[stateIndex], StateRegionSize);
        description.transparent = false;
        description.font = font;
        description.text = text;
        // The new description replaces the whole state, so the cursor already set for that state
        // is carried over.
        description.cursorShape = GetStateDescription(static_cast<int>(stateIndex))->cursorShape;
        SetStateDescription(static_cast<int>(stateIndex), description);
    }
    SetTextAlignment(CentreAlignment, CentreAlignment);
    // Has to come after the loop, which supplies the text and font to be measured.
    ResizeToFitText(MaximumTextWidth);
    return true;
}

void KIVButtonControl::ResizeToFitText(int maxWidth)
{
    Vector2 textSize;
    // Text that cannot be measured counts as empty, so the button still gets its minimum width.
    if (!MeasureText(maxWidth, textSize))
        textSize = Vector2();
    // The minimum applies to the text before the margins are added: with margins of 10 and 4, a 30
    // x 12 text gives 70 x 20. A minimum changed later takes effect only at the next call.
    SetSize(Vector2(std::max(textSize.x, minimumTextWidth) + 2.0f * static_cast<float>(GetHorizontalMargin()),
                    textSize.y + 2.0f * static_cast<float>(GetVerticalMargin())));
}

} // namespace VARO
