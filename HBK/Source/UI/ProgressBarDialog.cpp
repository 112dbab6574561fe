/*
 * Builds a modal progress window and keeps a flag that the working code polls to learn whether the
 * user wants to stop. OnCreate makes the icon, bar, message and button in an order where later
 * parts take their place from earlier ones. SetText then fits the layout to the message and shows
 * the dialog, while SetProgress passes numbers to the bar. Clicks, accept and cancel all end in
 * setting the same flag, which the next SetText clears.
 */
#include "UI/ProgressBarDialog.h"

#include "Resources/LocalizedString.h"
#include "UI/ControlKitServices.h"
#include "UI/KIVButtonControl.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

const char* const IconSheetPath = "Graphics/General/Popup Final.png";
const Rect IconRect(Vector2(452.0f, 63.0f), 59.0f, 59.0f);
constexpr float Spacing = 10.0f;
constexpr float ButtonMinimumTextWidth = 50.0f;
constexpr int ButtonMaximumWidth = 300;
constexpr u32 MessageFont = 1;
// Far edge to far edge on both axes.
constexpr u32 BottomRight = 0x33;

} // namespace

ProgressBarDialog::ProgressBarDialog(ControlManager* owner) : ModalControl(owner) {}

ProgressBarDialog::~ProgressBarDialog()
{
    progressBar = nullptr;
    icon = nullptr;
    text = nullptr;
}

void ProgressBarDialog::FinalRelease()
{
    // Disconnecting shortens the list, so the last subject is fetched anew each time instead of
    // walking the list with an iterator.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    ModalControl::FinalRelease();
}

bool ProgressBarDialog::OnCreate()
{
    if (!ModalControl::OnCreate())
        return false;
    Control* pane = GetContentPane();
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> sheet =
        services ? services->LoadTexture(String(IconSheetPath),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    if (!sheet)
        return false;

    icon = Make<RenderControl>(GetManager());
    if (!icon->OnCreate() || !icon->Create(pane, nullptr, Control::StyleShown,
                                           Rect(Vector2(Spacing, Spacing), 0.0f, 0.0f), 0, true))
        return false;
    icon->SetImage(sheet.Get(), &IconRect);

    progressBar = Make<ProgressBarControl>(GetManager());
    if (!progressBar->Create(pane, nullptr))
        return false;

    text = Make<RenderControl>(GetManager());
    // The icon must have its image by now, because its width places the text: at 59 pixels wide
    // the text starts at 10 + 59 + 10 = 79.
    const Vector2 textCorner(icon->GetPosition().x + icon->GetSize().x + Spacing, icon->GetPosition().y);
    if (!text->OnCreate() ||
        !text->Create(pane, nullptr, Control::StyleShown, Rect(textCorner, progressBar->GetSize()),
                      RenderControl::InteractionWrapText, true))
        return false;
    text->SetTransparent(true);
    // A null services has already ended the method, since it leaves no sheet.
    text->SetFont(services->GetFont(MessageFont));

    RefPointer<KIVButtonControl> button = Make<KIVButtonControl>(GetManager());
    button->SetMinimumTextWidth(ButtonMinimumTextWidth);
    SetCancelControl(button.Get());
    if (!button->CreateSkin(String(), pane, Vector2(0.0f, 0.0f)))
        return false;
    ControlObserver::Connect(button.Get());
    button->SetPositionAnchors(BottomRight, BottomRight, Spacing, Spacing, nullptr);
    button->SetText(LocalizedString(String("CANCEL")).GetText());
    button->ResizeToFitText(ButtonMaximumWidth);
    // One button fills both roles, which is why OnAccept cancels too.
    SetAcceptControl(button.Get());
    return true;
}

void ProgressBarDialog::SetText(const String& message)
{
    // An earlier request is forgotten here, so poll IsCancelled before changing the message.
    cancelled = false;
    if (text && progressBar && icon)
    {
        text->SetText(message);
        // The height has to be fitted before the rectangle is read, as the bar goes 4 pixels below
        // the text.
        text->ResizeHeightToFitText();
        const Rect area = text->GetRect();
        progressBar->SetPosition(Vector2(area.min.x, area.max.y + 4.0f));
        const float buttonHeight = GetCancelControl() ? GetCancelControl()->GetSize().y : 0.0f;
        // A short message can leave the bar ending above the icon's bottom edge, so the lower of
        // the two decides the height.
        const float below = std::max(progressBar->GetRect().max.y, icon->GetRect().max.y);
        GetContentPane()->SetSize(Vector2(area.max.x + Spacing, below + buttonHeight + 20.0f));
    }
    Show();
}

void ProgressBarDialog::SetProgress(float value, float maximum)
{
    if (!progressBar)
        return;
    // The maximum goes first because SetValue clamps against it and redraws the bar.
    progressBar->SetMaximum(maximum);
    progressBar->SetValue(value);
}

void ProgressBarDialog::OnButtonPressed(Control* sender)
{
    // The null test matters when there is no cancel control: two nulls would otherwise compare
    // equal.
    if (sender && sender == GetCancelControl())
        cancelled = true;
}

void ProgressBarDialog::OnMouseClicked(Control* sender, const Vector2&, int)
{
    OnButtonPressed(sender);
}

void ProgressBarDialog::OnAccept()
{
    cancelled = true;
}

void ProgressBarDialog::OnCancel()
{
    cancelled = true;
}

} // namespace VARO
