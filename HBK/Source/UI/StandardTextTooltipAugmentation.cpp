/*
 * Shows plain-text tooltips through a single control looked up in the object registry.
 * CreateSharedTooltipControl has to register that control first; until then the lookups fail. Each
 * tooltip keeps only its own string and writes it into the shared control whenever the control is
 * requested or updated, so the control shows whichever text was written last.
 */
#include "UI/StandardTextTooltipAugmentation.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectFactory.h"
#include "Base/ObjectRegistry.h"
#include "Platform/Qt/Font.h"
#include "UI/ControlManager.h"
#include "UI/FramedTextControl.h"

namespace VARO {

namespace {

constexpr u32 SharedTooltipCode = FourCharCode("STTC");
constexpr u32 ToolTipsFont = 9;

void ShowText(Control* tooltip, const String& text)
{
    if (auto* textControl = dynamic_cast<RenderControl*>(tooltip))
        textControl->SetText(text);
}

} // namespace

StandardTextTooltipAugmentation::StandardTextTooltipAugmentation(Control* target, const String& tooltipText)
    : text(tooltipText)
{
    if (target)
        Attach(target);
}

StandardTextTooltipAugmentation::~StandardTextTooltipAugmentation() = default;

void StandardTextTooltipAugmentation::SetText(const String& newText)
{
    // Stored before the base is told, so an update made from that call already reads the new text.
    text = newText;
    OnTooltipChanged();
}

bool StandardTextTooltipAugmentation::GetTooltipControl(RefPointer<Control>& tooltip)
{
    const RefPointer<Object> shared = ObjectRegistry::Get()->Find(SharedTooltipCode);
    // The cast gives null both for a missing entry and for a registered object that is not a
    // control; either way the caller's pointer stays untouched.
    auto* shown = dynamic_cast<Control*>(shared.Get());
    if (!shown)
        return false;
    ShowText(shown, text);
    tooltip = shown;
    return true;
}

bool StandardTextTooltipAugmentation::CreateTooltipControl(RefPointer<Control>& tooltip, Parts&)
{
    // Nothing is built per tooltip: creating one means borrowing the shared control.
    return GetTooltipControl(tooltip);
}

bool StandardTextTooltipAugmentation::UpdateTooltipControl(Control* tooltip, Parts&)
{
    ShowText(tooltip, text);
    return true;
}

bool StandardTextTooltipAugmentation::CreateSharedTooltipControl(ControlManager* manager, Texture* skin,
                                                                 const Rect& region,
                                                                 const Vector3& horizontalBorders,
                                                                 const Vector3& verticalBorders,
                                                                 bool frameFlag)
{
    ObjectFactory* factory = manager ? manager->GetObjectFactory() : nullptr;
    if (!factory)
        return false;
    Font::SystemTypeFontArgs fontArgs;
    fontArgs.type = ToolTipsFont;
    fontArgs.size = 0;
    fontArgs.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    const RefPointer<Font> font = factory->Make<Font>(&fontArgs);
    if (!font)
        return false;

    RefPointer<FramedTextControl> tooltip = Make<FramedTextControl>(manager);
    tooltip->SetFont(font.Get());
    // Cleared before SetImage, so that the skin region does not set the size of the control.
    tooltip->SetInteractionFlags(tooltip->GetInteractionFlags() & ~RenderControl::InteractionResizeToImage);
    // When the code is taken, the registered control stays and this one goes.
    if (!ObjectRegistry::Get()->Register(SharedTooltipCode, tooltip.Get()))
        return true;
    tooltip->SetImage(skin, &region);
    const float widths[3] = {horizontalBorders.x, horizontalBorders.y, horizontalBorders.z};
    const float heights[3] = {verticalBorders.x, verticalBorders.y, verticalBorders.z};
    tooltip->SetFrameBorders(widths, heights, frameFlag);
    tooltip->SetDrawImageAsFrame(true);
    return true;
}

} // namespace VARO
