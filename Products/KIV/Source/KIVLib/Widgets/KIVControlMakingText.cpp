/*
 * Makes text labels, stretchable buttons and tooltips that are ready to use, or returns null when
 * a step fails. Labels and buttons come back as counted references that the caller has to keep,
 * while tooltips come back as plain pointers because the control they are attached to holds them.
 * A button gets its stretch pieces from GetButtonPieces and its pictures, font and text from
 * SetButtonStates.
 */
#include "KIVLib/Widgets/ExtendedTextTooltipAugmentation.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/RenderControl.h"
#include "UI/RenderControlManager.h"
#include "UI/StandardTextTooltipAugmentation.h"
#include "UI/StretchableButtonControl.h"

namespace VARO {

namespace {

constexpr const char* kEditModePicture = "Graphics/EditScreen/EditMode_Final.png";
constexpr u32 kLabelFont = 3;

// The button's nine stretch pieces, 3 by 3 texels, top row first.
void GetButtonPieces(Rect pieces[StretchableButtonControl::PieceCount])
{
    const float columns[3] = {360.0f, 370.0f, 400.0f};
    const float rows[3] = {205.0f, 210.0f, 215.0f};
    for (u32 row = 0; row < 3; ++row)
    {
        // Row 1, column 2 goes to index 1 * 3 + 2 = 5 and is the 3 by 3 square at (400, 210).
        for (u32 column = 0; column < 3; ++column)
            pieces[row * 3 + column] = Rect(Vector2(columns[column], rows[row]), 3.0f, 3.0f);
    }
}

void SetButtonStates(StretchableButtonControl& button, Texture* texture, Font* font, const String& text)
{
    ButtonControl::StateDescription state;
    state.texture = texture;
    state.font = font;
    state.text = text;
    const Rect upRect(Vector2(260.0f, 200.0f), 44.0f, 14.0f);
    const Rect pressedRect(Vector2(360.0f, 205.0f), 44.0f, 14.0f);
    BasicArray<ButtonControl::StateDescription> states;
    // The order of this list is the order of the button's states: the first and fourth share one
    // picture, the second and third the other. Texture, font and text stay the same for all four.
    for (const Rect& rect : {upRect, pressedRect, pressedRect, upRect})
    {
        state.imageRect = rect;
        states.Append(state);
    }
    button.SetStateDescriptions(states);
}

} // namespace

RefPointer<RenderControl> KIVControlMaking::CreateTextControl(Control* parent, ControlManager* manager,
                                                          Font* font, const String& text)
{
    const RefPointer<RenderControl> control = Make<RenderControl>(manager);
    if (!control->OnCreate() || !control->Create(parent, nullptr, Control::StyleShown, Rect(), 0, true))
        return nullptr;
    control->SetTransparent(true);
    control->SetText(text);
    control->SetFont(font);
    // The size comes last because it depends on both text and font; the control was created with
    // an empty rectangle.
    control->ResizeToFitText(0);
    return control;
}

RefPointer<StretchableButtonControl>
KIVControlMaking::CreateStretchableButton(const String& text, Control* parent, ControlManager* manager)
{
    const RefPointer<StretchableButtonControl> button = Make<StretchableButtonControl>(manager);
    Rect pieces[StretchableButtonControl::PieceCount];
    GetButtonPieces(pieces);
    if (!button->CreateStretchable(pieces, 0, 0) ||
        !button->Create(parent, nullptr, Control::StyleShown, Rect(Vector2(120.0f, 20.0f)), 0, true))
        return nullptr;
    ControlKitServices* services = ControlKitServices::Get();
    const RefPointer<Texture> picture(
        services ? services->LoadTexture(String(kEditModePicture), RenderControlManager::RenderOf(manager))
                 : nullptr);
    if (!picture)
    {
        // The button already sits in its parent at this point, so it is taken out before the last
        // reference to it goes.
        button->SetParent(nullptr, nullptr);
        return nullptr;
    }
    // A picture can only have come from the services, so the pointer is known not to be null here.
    SetButtonStates(*button, picture.Get(), services->GetFont(kLabelFont), text);
    button->SetTextAlignmentOffsets(5.0f, 5.0f);
    return button;
}

StandardTextTooltipAugmentation* KIVControlMaking::CreateStandardTextTooltip(Control* control,
                                                                             const String& text)
{
    // Without a control nothing would hold the tooltip once this function returns.
    if (!control)
        return nullptr;
    // The augmentation attaches itself; the control holds it from then on.
    const RefPointer<StandardTextTooltipAugmentation> tooltip =
        Make<StandardTextTooltipAugmentation>(control, text);
    // The local reference ends here, so the returned pointer is good only for as long as the
    // control keeps the tooltip.
    return tooltip.Get();
}

ExtendedTextTooltipAugmentation* KIVControlMaking::CreateExtendedTextTooltip(Control* control,
                                                                             const String& shortText,
                                                                             const String& extendedText)
{
    if (!control)
        return nullptr;
    // The constructor also picks the form to show from the application's setting, so nothing is
    // left to set here. Ownership is as for the standard tooltip: the control holds it and the
    // caller gets a plain pointer.
    const RefPointer<ExtendedTextTooltipAugmentation> tooltip =
        Make<ExtendedTextTooltipAugmentation>(control, shortText, extendedText);
    return tooltip.Get();
}

} // namespace VARO
