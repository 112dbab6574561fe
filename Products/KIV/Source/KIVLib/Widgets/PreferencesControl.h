#pragma once

#include "Base/BasicArray.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Widgets/PreferenceControl.h"
#include "KIVLib/Widgets/PreferencesDialogContext.h"
#include "UI/ControlObserver.h"
#include "UI/KIVButtonControl.h"
#include "UI/ModalControl.h"

namespace VARO {

// The application's modal preferences dialog: a list of check-box and slider rows, each bound to
// one preference, with OK, CANCEL and RESETPREFERENCES. Rows write their preference at once;
// while shown, the dialog greys out rows that depend on others and shows a notice when a change
// takes effect only after a restart. OK keeps the changes, CANCEL puts back the values from when
// the dialog was shown; both save the preferences file.
class PreferencesControl : public ModalControl, public ControlObserver, public PreferencesObserver
{
public:
    PreferencesControl(ControlManager* owner, const PreferencesDialogContext& context);
    ~PreferencesControl() override;

    void FinalRelease() override;
    // False when the frame, the restart-notice image or one of the buttons cannot be made; a
    // row or separator that cannot be made is left out.
    bool OnCreate() override;
    bool Show() override;
    void Close() override;
    void OnAccept() override;
    void OnCancel() override;

    virtual void OnButtonClicked(Control* button);
    virtual void UpdateState();

    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using ModalControl::OnMouseClicked;
    void OnPreferenceChanged(const String& key) override;

    const BasicArray<RefPointer<PreferenceControl>>& GetRows() const { return rows; }
    // Null when that row was left out.
    PreferenceControl* GetUseShadersInSceneRow() const { return useShadersInSceneRow.Get(); }
    PreferenceControl* GetUseShadersInPaletteRow() const { return useShadersInPaletteRow.Get(); }
    PreferenceControl* GetUseRoundEdgesRow() const { return useRoundEdgesRow.Get(); }
    PreferenceControl* GetPostProcessingRow() const { return postProcessingRow.Get(); }
    Control* GetRestartNotice() const { return restartNotice.Get(); }
    KIVButtonControl* GetOKButton() const { return okButton.Get(); }
    KIVButtonControl* GetCancelButton() const { return cancelButton.Get(); }
    KIVButtonControl* GetResetButton() const { return resetButton.Get(); }

private:
    void AddRows();
    RefPointer<PreferenceControl> AddBoolRow(const char* key, const char* labelKey, bool disabled,
                                             bool needsRestart);
    RefPointer<PreferenceControl> AddSliderRow(const char* key, const char* labelKey, float minimum,
                                               float maximum, float step, int skinVariant, bool disabled,
                                               bool needsRestart);
    void AddSeparator();
    bool AddRestartNotice();
    bool AddButtons();
    RefPointer<KIVButtonControl> AddButton(const char* captionKey);
    bool RoundEdgesPossible() const;
    void SavePreferences();
    void ConnectToPreferences();
    void DisconnectFromPreferences();

    PreferencesDialogContext context;
    BasicArray<RefPointer<PreferenceControl>> rows;
    RefPointer<PreferenceControl> useShadersInSceneRow;
    RefPointer<PreferenceControl> useShadersInPaletteRow;
    RefPointer<PreferenceControl> useRoundEdgesRow;
    RefPointer<PreferenceControl> postProcessingRow;
    BasicArray<RefPointer<Control>> decorations;
    float layoutY = 2.0f;
    RefPointer<KIVButtonControl> okButton;
    RefPointer<KIVButtonControl> cancelButton;
    RefPointer<KIVButtonControl> resetButton;
    RefPointer<Control> restartNotice;
};

} // namespace VARO
