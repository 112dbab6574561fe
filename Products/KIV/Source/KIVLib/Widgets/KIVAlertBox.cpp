/*
 * Builds a dialog's parts once in OnCreate and refits them for each message in ShowAlert.
 * ShowAlert fills in the parts from the top down, sets the pane's height to match and blocks in
 * RunModally. A button press, OnAccept or OnCancel then stores a number in result and calls
 * StopModalRun, after which ShowAlert closes the box and returns that number. Buttons and check
 * box are anchored to the pane or to each other, so they follow when its height changes.
 */
#include "KIVLib/Widgets/KIVAlertBox.h"

#include "KIVLib/Widgets/KIVControlMaking.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/Window.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

const char* const PopupSheet = "Graphics/General/Popup Final.png";
const Vector2 PaneSize(390.0f, 200.0f);
constexpr float Margin = 10.0f;
constexpr float TextLeft = 79.0f;
constexpr float TitleTop = 10.0f;
constexpr float TitleBottom = 31.0f;
constexpr float MessageTop = 55.0f;
constexpr float MessageGap = 4.0f;
// The icon's height plus the margin above it: the pane never gets shorter than the icon.
constexpr float MinimumContentBottom = 69.0f;
constexpr float ButtonRowExtra = 20.0f;
constexpr float ButtonMinimumTextWidth = 50.0f;
constexpr float CheckBoxLabelOffset = 20.0f;
constexpr u32 TitleFont = 1;
constexpr u32 MessageFont = 7;
constexpr float IconSide = 59.0f;
const Vector2 IconCorners[KIVAlertBox::IconKindCount] = {Vector2(389.0f, 63.0f), Vector2(453.0f, 0.0f),
                                                         Vector2(389.0f, 126.0f), Vector2(389.0f, 0.0f)};

// Packed anchor codes: x in bits 0 and 1, y in bits 4 and 5; 1 near edge, 3 far edge.
constexpr u32 BottomRight = 0x33;
// 0x31 has 1 in its lowest two bits and 3 in bits 4 and 5: the near edge in x and the far edge in
// y.
constexpr u32 BottomLeft = 0x31;
// Alignment codes of one axis.

Rect IconRect(u32 kind)
{
    // The kind is unsigned, so this one test catches every number outside the table, and those get
    // an empty rectangle. Kind 1, for example, passes and gives the 59 by 59 square whose corner
    // is at (453, 0).
    if (kind >= KIVAlertBox::IconKindCount)
        return Rect();
    return Rect(IconCorners[kind], IconSide, IconSide);
}

} // namespace

KIVAlertBox::KIVAlertBox(ControlManager* owner) : ModalControl(owner) {}

KIVAlertBox::~KIVAlertBox()
{
    // The toggle points at its parts without holding them, so it goes first.
    checkBox = nullptr;
    checkBoxText = nullptr;
    checkBoxImage = nullptr;
    button2 = nullptr;
    button1 = nullptr;
    button0 = nullptr;
    messageText = nullptr;
    icon = nullptr;
    titleText = nullptr;
}

void KIVAlertBox::FinalRelease()
{
    // The last subject is read anew on each pass because the loop relies on Disconnect taking it
    // off the list. The links made in CreateButtons are thus gone before the base class releases
    // its part.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    ModalControl::FinalRelease();
}

KIVButtonControl* KIVAlertBox::GetButton(u32 index) const
{
    switch (index)
    {
    case 0:
        return button0.Get();
    case 1:
        return button1.Get();
    case 2:
        return button2.Get();
    default:
        return nullptr;
    }
}

bool KIVAlertBox::OnCreate()
{
    if (!ModalControl::OnCreate())
        return false;
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    const RefPointer<Texture> sheet = KIVControlMaking::LoadTexture(
        String(PopupSheet), renderManager ? renderManager->GetRender() : nullptr);
    if (!sheet)
        return false;
    Control* pane = GetContentPane();
    pane->SetSize(PaneSize);

    icon = Make<RenderControl>(GetManager());
    if (!icon->OnCreate() ||
        !icon->Create(pane, nullptr, Control::StyleShown, Rect(Vector2(Margin, Margin), 0.0f, 0.0f), 0, true))
        return false;
    icon->SetImage(sheet.Get(), nullptr);
    // The first step to fail skips the ones after it, and the parts already made stay in their
    // fields until the destructor. ShowAlert relies on the check box coming after the buttons.
    return CreateTexts() && CreateButtons() && CreateCheckBox();
}

bool KIVAlertBox::CreateTexts()
{
    Control* pane = GetContentPane();
    // In a pane 390 wide the right edge lies at 380, so both texts, starting at x = 79, wrap
    // within a width of 301.
    const float right = pane->GetSize().x - Margin;
    titleText = Make<RenderControl>(GetManager());
    if (!titleText->OnCreate() ||
        !titleText->Create(pane, nullptr, Control::StyleShown, Rect(TextLeft, TitleTop, right, TitleBottom),
                           RenderControl::InteractionWrapText, true))
        return false;
    titleText->SetTransparent(true);
    titleText->SetFont(KIVControlMaking::ApplicationFont(TitleFont));

    messageText = Make<RenderControl>(GetManager());
    // The message starts with no height; ShowAlert moves it below the title and grows it to fit
    // its text.
    if (!messageText->OnCreate() || !messageText->Create(pane, nullptr, Control::StyleShown,
                                                         Rect(TextLeft, MessageTop, right, MessageTop),
                                                         RenderControl::InteractionWrapText, true))
        return false;
    messageText->SetTransparent(true);
    messageText->SetFont(KIVControlMaking::ApplicationFont(MessageFont));
    return true;
}

bool KIVAlertBox::CreateButtons()
{
    Control* pane = GetContentPane();
    RefPointer<KIVButtonControl>* buttons[] = {&button0, &button1, &button2};
    for (RefPointer<KIVButtonControl>* button : buttons)
    {
        *button = new KIVButtonControl(GetManager());
        (*button)->SetMinimumTextWidth(ButtonMinimumTextWidth);
        if (!(*button)->CreateSkin(String(), pane, Vector2(0.0f, 0.0f)))
            return false;
        // This link brings the button's clicks to OnMouseClicked, which turns them into an answer.
        ControlObserver::Connect(button->Get());
    }
    // Buttons 0 and 1 line up from the bottom right; button 2 stands alone at the bottom left.
    button0->SetPositionAnchors(BottomRight, BottomRight, Margin, Margin, pane);
    // The bottom right corner of button 1 is tied to the bottom left corner of button 0 with a gap
    // of 10, so it moves along when button 0 gets a wider text.
    button1->SetPositionAnchors(BottomRight, BottomLeft, Margin, 0.0f, button0.Get());
    // Offsets count leftwards and upwards, so a gap of 10 from the left edge is written as a
    // negative number.
    button2->SetPositionAnchors(BottomLeft, BottomLeft, -Margin, Margin, pane);
    return true;
}

bool KIVAlertBox::CreateCheckBox()
{
    Control* pane = GetContentPane();
    if (!KIVControlMaking::CreateToggleControl(GetManager(), pane, Vector2(0.0f, 0.0f), String(),
                                                  CheckBoxLabelOffset, checkBox, checkBoxImage, checkBoxText))
        return false;
    checkBox->SetVisible(false);
    // Axis 0 is x and axis 1 is y: the box keeps 10 from the pane's left edge and 10 from its
    // bottom, whatever height the pane gets.
    checkBox->SetAnchor(0, Control::AlignNear, Control::AlignNear, -Margin, pane);
    checkBox->SetAnchor(1, Control::AlignFar, Control::AlignFar, Margin, pane);
    return true;
}

u32 KIVAlertBox::ShowAlert(u32 kind, const String& message, const String& title, const String& text0,
                           const String& text1, const String& text2, bool* checkValue,
                           const String& checkText)
{
    result = 0;
    // Buttons 1 and 2 need no test of their own: the check box is made only after all three
    // buttons have succeeded.
    if (!icon || !titleText || !messageText || !button0 || !checkBox)
        return result;

    const Rect iconRect = IconRect(kind);
    icon->SetImageRectangle(&iconRect);
    titleText->SetText(title);
    titleText->ResizeHeightToFitText();
    // The title may wrap onto more lines, so the message's top is worked out after the title is
    // resized. A title 21 high at y = 10 puts the message at 10 + 21 + 4 = 35.
    messageText->SetPosition(Vector2(messageText->GetPosition().x,
                                     titleText->GetPosition().y + titleText->GetSize().y + MessageGap));
    messageText->SetText(message);
    messageText->ResizeHeightToFitText();

    ShowButtons(text0, text1, text2);
    const bool checkBoxShown = ShowCheckBox(checkValue, checkText);
    SetAcceptControl(button0.Get());
    // With a single button, cancelling counts as button 0; with a second one it counts as button
    // 1. OnCancel compares against this choice to find its answer.
    SetCancelControl(text1.IsEmpty() ? button0.Get() : button1.Get());
    // This has to follow the text and button steps, since it reads the final heights of the
    // message and of button 0.
    FitPaneHeight();

    // A dialog the manager refuses to make modal could never be answered.
    if (Show())
        RunModally();
    Close();

    // A shown check box implies that checkValue is not null. The state is written back whichever
    // button ended the run, cancelling included.
    if (checkBoxShown)
        *checkValue = checkBox->GetToggled();
    return result;
}

void KIVAlertBox::ShowButtons(const String& text0, const String& text1, const String& text2)
{
    // Button 0 stays visible even with an empty text, as it is the accept control and the anchor
    // of button 1.
    button0->SetText(text0);
    button1->SetVisible(!text1.IsEmpty());
    button1->SetText(text1);
    button2->SetVisible(!text2.IsEmpty());
    button2->SetText(text2);
    for (KIVButtonControl* button : {button0.Get(), button1.Get(), button2.Get()})
        button->ResizeToFitText(KIVButtonControl::MaximumTextWidth);
}

bool KIVAlertBox::ShowCheckBox(const bool* checkValue, const String& checkText)
{
    if (!checkValue || checkText.IsEmpty())
    {
        checkBox->SetVisible(false);
        return false;
    }
    checkBox->SetText(checkText);
    checkBoxText->ResizeToFitText(0);
    // The toggle is fitted after its label is resized, or it would keep the extent of the previous
    // message's label.
    checkBox->FitToChildren(true, true, true, true);
    checkBox->SetToggled(*checkValue);
    checkBox->SetVisible(true);
    return true;
}

void KIVAlertBox::FitPaneHeight()
{
    Control* pane = GetContentPane();
    // A message ending at 55 is raised to 69; with buttons 24 high the pane becomes 69 + 24 + 20 =
    // 113. The extra 20 leaves 10 below the buttons, their anchor margin, and 10 between them and
    // the content.
    const float contentBottom =
        std::max(messageText->GetPosition().y + messageText->GetSize().y, MinimumContentBottom);
    pane->SetSize(Vector2(pane->GetSize().x, contentBottom + button0->GetSize().y + ButtonRowExtra));
}

void KIVAlertBox::RunModally()
{
    Application* application = Application::Get();
    if (!application)
        return;
    // ModalRun blocks until the run is stopped, so the flag is set just while this box's own run
    // is active, which is what StopModalRun tests.
    runningModally = true;
    application->ModalRun(GetManager()->GetWindow(), nullptr);
    runningModally = false;
}

void KIVAlertBox::StopModalRun()
{
    // Only the run this box started; an outer one belongs to someone else.
    Application* application = Application::Get();
    if (application && runningModally)
        application->ModalStop();
}

void KIVAlertBox::OnButtonPressed(Control* button)
{
    if (!button)
        return;
    // The button's position is the answer. Another control, such as the check box, matches none of
    // the three, so it neither changes the result nor ends the run.
    for (u32 index = 0; index < 3; ++index)
    {
        if (button == GetButton(index))
        {
            result = index;
            StopModalRun();
            return;
        }
    }
}

void KIVAlertBox::OnMouseClicked(Control* sender, const Vector2&, int)
{
    OnButtonPressed(sender);
}

void KIVAlertBox::OnAccept()
{
    // Accepting stands for button 0. The answer is stored before the run is stopped because
    // ShowAlert returns it afterwards.
    result = 0;
    ModalControl::OnAccept();
    StopModalRun();
}

void KIVAlertBox::OnCancel()
{
    result = (button1 && GetCancelControl() == button1.Get()) ? 1 : 0;
    ModalControl::OnCancel();
    StopModalRun();
}

} // namespace VARO
