/*
 * Runs a dialog's life from building to closing. OnCreate prepares a hidden veil with a centred
 * frame and an empty content pane, Show attaches it to the manager's background and makes it
 * modal, and Close undoes this and returns the focus. Keys come from the control itself or from
 * the manager it observes, and both ways meet in HandleKey.
 */
#include "UI/ModalControl.h"

#include "UI/ControlManager.h"

namespace VARO {

namespace {

const Rect FrameRect(0.0f, 0.0f, 300.0f, 200.0f);
// Middle of its own extent on the middle of the parent's.
constexpr int CentreAlignmentModalControl = 2;

} // namespace

ModalControl::ModalControl(ControlManager* owner) : RenderControl(owner) {}

ModalControl::~ModalControl()
{
    frame = nullptr;
    previousFocus = nullptr;
    cancelControl = nullptr;
    acceptControl = nullptr;
}

void ModalControl::FinalRelease()
{
    ControlManagerObserver::Disconnect();
    RenderControl::FinalRelease();
}

bool ModalControl::OnCreate()
{
    if (!RenderControl::OnCreate())
        return false;
    SetBlendColor(Color(0.5f, 0.5f, 0.5f, 0.4f));
    SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    SetEnable(true);
    SetVisible(false);
    SetActive(true);

    frame = Make<KIVWindowControl>(GetManager());
    if (!frame->Create(false, false))
    {
        // Dropping the frame makes GetContentPane and SetFrameText report its absence instead of
        // using a half-built window.
        frame = nullptr;
        return false;
    }
    frame->Control::Create(this, nullptr, StyleVisible | StyleEnabled | StyleActive, FrameRect, 0, true);
    frame->SetResizable(false);

    RefPointer<RenderControl> pane = Make<RenderControl>(GetManager());
    if (!pane->OnCreate())
        return false;
    pane->SetTransparent(true);
    pane->Invalidate(false);
    frame->SetContent(pane.Get());
    frame->SetAnchor(0, CentreAlignmentModalControl, CentreAlignmentModalControl, 0.0f, nullptr);
    frame->SetAnchor(1, CentreAlignmentModalControl, CentreAlignmentModalControl, 0.0f, nullptr);
    return true;
}

Control* ModalControl::GetContentPane() const
{
    return frame ? frame->GetContent() : nullptr;
}

bool ModalControl::SetFrameText(const String& text)
{
    return frame && frame->SetCaption(text);
}

bool ModalControl::Show()
{
    ControlManager* owner = GetManager();
    // Remembered before the dialog becomes modal, so that Close can return the focus to the
    // control that had it.
    previousFocus = owner->GetKeyboardFocus();
    SetParent(owner->GetBackground(), nullptr);
    SetVisible(true);
    // Connects only if this manager is not already being observed.
    if (ControlManagerObserver::GetSubject() != owner)
        ControlManagerObserver::Connect(owner);
    return owner->SetModal(true, this);
}

void ModalControl::Close()
{
    // Modality ends and the veil is detached before the old focus is restored. The reference is
    // then dropped, so the control is not kept alive by a closed dialog.
    GetManager()->SetModal(false, this);
    ControlManagerObserver::Disconnect();
    SetParent(nullptr, nullptr);
    if (previousFocus)
    {
        previousFocus->SetFocus(true);
        previousFocus = nullptr;
    }
}

void ModalControl::OnAccept()
{
    Close();
}

void ModalControl::OnCancel()
{
    Close();
}

void ModalControl::OnKeyPressed(KeyCode key, u32 modifiers, bool repeat)
{
    HandleKey(key);
    RenderControl::OnKeyPressed(key, modifiers, repeat);
}

void ModalControl::OnManagerKeyPressed(KeyCode key, u32, bool)
{
    HandleKey(key);
}

// The accept and cancel controls act only as switches here: their presence lets the key call the
// virtual handler, and they are not clicked themselves.
void ModalControl::HandleKey(KeyCode key)
{
    if ((key == Key::Return || key == Key::Space) && acceptControl)
        OnAccept();
    else if (key == Key::Escape && cancelControl)
        OnCancel();
}

} // namespace VARO
