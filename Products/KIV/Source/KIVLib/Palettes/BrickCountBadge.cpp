/*
 * Writes a number onto the label that a BrickCountAugmentation holds for a palette item, and picks
 * picture and font by its sign. Show and Hide both reach the label through LabelOf, so a null item
 * or one without the augmentation is passed over.
 */
#include "KIVLib/Palettes/BrickCountBadge.h"

#include "Base/Geometry/Rect.h"
#include "Base/String.h"
#include "UI/BrickCountAugmentation.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControl.h"

namespace VARO::BrickCountBadge {

namespace {

const Rect kNormalBadge(374.0f, 27.0f, 381.0f, 34.0f);
const Rect kShortageBadge(384.0f, 27.0f, 391.0f, 34.0f);
constexpr u32 kNormalFont = 0;
constexpr u32 kShortageFont = 15;

Control* LabelOf(Control* item)
{
    BrickCountAugmentation* count = item ? BrickCountAugmentation::Find(item) : nullptr;
    return count ? count->GetLabel() : nullptr;
}

} // namespace

void Show(Control* item, s32 left)
{
    // Picture, font and text need a RenderControl; a label of another type is left untouched here,
    // while Hide works on any Control.
    auto* label = dynamic_cast<RenderControl*>(LabelOf(item));
    if (!label)
        return;
    const bool shortage = left < 0;
    label->SetImageRectangle(shortage ? &kShortageBadge : &kNormalBadge);
    ControlKitServices* services = ControlKitServices::Get();
    label->SetFont(services ? services->GetFont(shortage ? kShortageFont : kNormalFont) : nullptr);
    String text;
    text.Append(left);
    label->SetText(text);
    label->SetVisible(true);
}

void Hide(Control* item)
{
    if (Control* label = LabelOf(item))
        label->SetVisible(false);
}

} // namespace VARO::BrickCountBadge
