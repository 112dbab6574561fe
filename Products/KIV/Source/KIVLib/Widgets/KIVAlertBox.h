#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "UI/ControlObserver.h"
#include "UI/KIVButtonControl.h"
#include "UI/ModalControl.h"
#include "UI/RenderControl.h"
#include "UI/ToggleControl.h"

namespace VARO {

// The application's message box, drawn in the window with the program's own controls: an
// optional icon, a title, a wrapped message, up to three buttons and an optional check box.
// It is built once and reused for every message; ShowAlert blocks in a modal run until a
// button, Return, Space or Escape ends it.
class KIVAlertBox : public ModalControl, public ControlObserver
{
public:
    // Icon kinds; any other kind shows no icon.
    static constexpr u32 IconKindCount = 4;

    explicit KIVAlertBox(ControlManager* owner);
    ~KIVAlertBox() override;

    void FinalRelease() override;
    // False when the frame, the popup image or one of the parts cannot be made.
    bool OnCreate() override;
    void OnAccept() override;
    void OnCancel() override;

    // The index of the chosen button: 0, 1 or 2. An empty text1 or text2 hides that button; a
    // null checkValue or an empty checkText hides the check box, else *checkValue comes back
    // with the box's final state.
    virtual u32 ShowAlert(u32 kind, const String& message, const String& title, const String& text0,
                          const String& text1, const String& text2, bool* checkValue,
                          const String& checkText);
    virtual void OnButtonPressed(Control* button);

    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using ModalControl::OnMouseClicked;

    u32 GetResult() const { return result; }
    RenderControl* GetIcon() const { return icon.Get(); }
    RenderControl* GetTitle() const { return titleText.Get(); }
    RenderControl* GetMessage() const { return messageText.Get(); }
    // Null for an index other than 0, 1 or 2.
    KIVButtonControl* GetButton(u32 index) const;
    ToggleControl* GetCheckBox() const { return checkBox.Get(); }

private:
    bool CreateTexts();
    bool CreateButtons();
    bool CreateCheckBox();
    void ShowButtons(const String& text0, const String& text1, const String& text2);
    bool ShowCheckBox(const bool* checkValue, const String& checkText);
    void FitPaneHeight();
    void RunModally();
    void StopModalRun();

    // A modal run ended other than by a choice returns 0 rather than an earlier answer.
    u32 result = 0;
    bool runningModally = false;
    RefPointer<RenderControl> titleText;
    RefPointer<RenderControl> icon;
    RefPointer<RenderControl> messageText;
    RefPointer<KIVButtonControl> button0;
    RefPointer<KIVButtonControl> button1;
    RefPointer<KIVButtonControl> button2;
    RefPointer<ToggleControl> checkBox;
    RefPointer<RenderControl> checkBoxImage;
    RefPointer<RenderControl> checkBoxText;
};

} // namespace VARO
