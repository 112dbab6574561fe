/*
 * Builds and runs the modal preferences dialog. OnCreate stacks the parts downwards, with layoutY
 * as the running position. Show remembers each row's value and starts observing the preferences;
 * rows write changes at once, and each notification makes UpdateState work out the dependent rows
 * and the restart notice again. OK and Cancel both save and close, but Cancel first puts the
 * remembered values back, so Show has to run before either.
 */
#include "KIVLib/Widgets/PreferencesControl.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Widgets/PreferenceControlBool.h"
#include "KIVLib/Widgets/PreferenceControlSlider.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

const char* const PopupSheetPreferencesControl = "Graphics/General/Popup Final.png";
constexpr float RowGap = 8.0f;
constexpr float BoolRowX = 10.0f;
// Serves as the row's x position and as its margin on both sides.
constexpr float SliderRowMargin = 45.0f;
constexpr float SeparatorGap = 2.0f;
// Only the x and the size are used; the y comes from layoutY.
const Rect SeparatorRect(Vector2(1.0f, 0.0f), 421.0f, 2.0f);
// The 338 wide strip of the sheet is stretched over the 421 of SeparatorRect.
const Rect SeparatorPicture(Vector2(135.0f, 201.0f), 338.0f, 2.0f);
constexpr float NoticeGap = 5.0f;
constexpr float NoticeX = 55.0f;
const Vector2 NoticeIconPosition(0.0f, 5.0f);
const Rect NoticeIconPicture(Vector2(233.0f, 217.0f), 26.0f, 25.0f);
// The height of 0 is replaced once the text has been wrapped at a width of 200.
const Rect NoticeTextRect(Vector2(31.0f, 0.0f), 200.0f, 0.0f);
constexpr u32 NoticeFont = 3;
constexpr float ButtonMargin = 10.0f;
constexpr float ButtonGap = 20.0f;
constexpr float PaneWidth = 430.0f;
constexpr float PaneBottomExtra = 20.0f;
// Packed anchor codes: x in bits 0 and 1, y in bits 4 and 5; 1 near edge, 3 far edge.
constexpr u32 BottomRightPreferencesControl = 0x33;
constexpr u32 BottomLeftPreferencesControl = 0x31;
constexpr int HorizontalAxis = 0;

// False when the preferences, the key or a readable boolean is missing, so whatever depends on it
// stays off unless it was turned on explicitly.
bool PreferenceIsTrue(const char* key)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    bool value = false;
    return preferences && preferences->GetPreference(String(key), text) && FromString(value, text) && value;
}

} // namespace

PreferencesControl::PreferencesControl(ControlManager* owner, const PreferencesDialogContext& dialogContext)
    : ModalControl(owner), context(dialogContext)
{
}

PreferencesControl::~PreferencesControl()
{
    restartNotice = nullptr;
    resetButton = nullptr;
    cancelButton = nullptr;
    okButton = nullptr;
    decorations.Clear();
    // These four refer to rows that are also in `rows`, so a row is let go only when both
    // references are gone.
    postProcessingRow = nullptr;
    useRoundEdgesRow = nullptr;
    useShadersInPaletteRow = nullptr;
    useShadersInSceneRow = nullptr;
    rows.Clear();
}

void PreferencesControl::FinalRelease()
{
    // Observation ends before the base class releases its part, so that no notification reaches a
    // dialog being torn down.
    DisconnectFromPreferences();
    // Each Disconnect shortens the list being read, so it is emptied from the end instead of being
    // walked by index.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    ModalControl::FinalRelease();
}

bool PreferencesControl::OnCreate()
{
    if (!ModalControl::OnCreate())
        return false;
    SetFrameText(LocalizedString::TextOf("PREFERENCES"));
    // The order of these calls is the order on screen, as each step places its part at layoutY and
    // moves it on.
    AddRows();
    layoutY += NoticeGap;
    if (!AddRestartNotice() || !AddButtons())
        return false;
    // The height is known only after everything has been stacked: with layoutY at 500 and a button
    // 30 high, the pane becomes 550 high.
    GetContentPane()->SetSize(Vector2(PaneWidth, layoutY + okButton->GetSize().y + PaneBottomExtra));
    return true;
}

// Judges by the context, for the row's first state only; UpdateState later goes by what the shader
// rows show.
bool PreferencesControl::RoundEdgesPossible() const
{
    return context.shadersSupported && context.roundEdgeShadersAvailable && context.useShadersInScene &&
           context.useShadersInPalette;
}

void PreferencesControl::AddRows()
{
    // The first name is the preference key, the second the key of the label's text. They can
    // differ in case, so both are passed.
    AddBoolRow("SHOWINFOFIELD", "SHOWINFOFIELD", false, false);
    AddBoolRow("SHOWTOOLTIPS", "SHOWTOOLTIPS", false, false);
    AddBoolRow("PLAYSOUND", "PLAYSOUND", false, false);
    AddBoolRow("SHOWBRICKREORIENTATION", "SHOWBRICKREORIENTATION", false, false);
    AddBoolRow("REPEATPASTE", "REPEATPASTE", false, false);
    AddBoolRow("SHOWBRICKCOUNTS", "SHOWBRICKCOUNTS", false, false);
    AddBoolRow("INVERTEDCAMERAX", "InvertedCameraX", false, false);
    AddBoolRow("INVERTEDCAMERAY", "InvertedCameraY", false, false);
    AddSeparator();

    const bool noShaders = !context.shadersSupported;
    // The rows kept in members are the ones UpdateState reads or greys out later.
    useShadersInSceneRow = AddBoolRow("USESHADERSINSCENE", "USESHADERSINSCENE", noShaders, true);
    useShadersInPaletteRow = AddBoolRow("USESHADERSINPALETTE", "USESHADERSINPALETTE", noShaders, true);
    useRoundEdgesRow = AddBoolRow("UseRoundEdges", "USEROUNDEDGES", !RoundEdgesPossible(), true);
    const u32 effects = context.postProcessingEffectCount;
    // With 5 effects the slider runs from 0 to 5, six positions. The variant is then 4, whose
    // lowest bit is 0; with 4 effects it is 3, whose lowest bit is 1. Without effects the range is
    // empty and the row is disabled.
    postProcessingRow = AddSliderRow("SelectedPostProcessingEffect", "SELECTEDPOSTPROCESSINGEFFECT", 0.0f,
                                     static_cast<float>(effects), 1.0f, static_cast<int>(effects) - 1,
                                     effects == 0 || !context.postProcessingEnabled, false);
    AddSeparator();

    if (PreferenceIsTrue("qaMode") || PreferenceIsTrue("developerMode"))
    {
        AddBoolRow("BRICKTOOLTIP", "BRICKTOOLTIP", false, false);
        AddBoolRow("ShowExtendedBrickToolTip", "ShowExtendedBrickToolTip", false, false);
    }
    // Steps of 20 give the positions 0, 20, 40, 60, 80 and 100.
    AddSliderRow("CompatibilityModeLevel", "CompatibilityModeLevel", 0.0f, 100.0f, 20.0f, 6, false, true);
}

RefPointer<PreferenceControl> PreferencesControl::AddBoolRow(const char* key, const char* labelKey,
                                                             bool disabled, bool needsRestart)
{
    // The gap is added above and below: from layoutY 100, a row 20 high stands at 108 and leaves
    // layoutY at 136, so neighbouring rows are 16 apart.
    layoutY += RowGap;
    RefPointer<PreferenceControlBool> row = Make<PreferenceControlBool>(
        GetManager(), String(key), LocalizedString::TextOf(labelKey), needsRestart);
    if (!row->Create(GetContentPane()))
    {
        row->SetParent(nullptr, nullptr);
        // A failed row does not stop the dialog: it is left out of `rows`, and UpdateState tests
        // the kept references before using them.
        return RefPointer<PreferenceControl>();
    }
    row->SetPosition(Vector2(BoolRowX, layoutY));
    // Has to follow Create, as SetEnabled acts on the toggle and label made there.
    if (disabled)
        row->SetEnabled(false);
    rows.Append(RefPointer<PreferenceControl>(row.Get()));
    layoutY += row->GetSize().y + RowGap;
    return RefPointer<PreferenceControl>(row.Get());
}

RefPointer<PreferenceControl> PreferencesControl::AddSliderRow(const char* key, const char* labelKey,
                                                               float minimum, float maximum, float step,
                                                               int skinVariant, bool disabled,
                                                               bool needsRestart)
{
    layoutY += RowGap;
    RefPointer<PreferenceControlSlider> row = Make<PreferenceControlSlider>(GetManager(), needsRestart);
    if (!row->Create(GetContentPane(), minimum, maximum, step, skinVariant, String(key),
                     LocalizedString::TextOf(labelKey)))
    {
        // The row attaches itself to the pane before it builds its label and slider, so a later
        // failure would leave it there half built.
        row->SetParent(nullptr, nullptr);
        return RefPointer<PreferenceControl>();
    }
    row->SetPosition(Vector2(SliderRowMargin, layoutY));
    // The row stretches with the pane.
    row->SetAxisMarginAnchors(HorizontalAxis, -SliderRowMargin, SliderRowMargin, nullptr);
    if (disabled)
        row->SetEnabled(false);
    rows.Append(RefPointer<PreferenceControl>(row.Get()));
    layoutY += row->GetSize().y + RowGap;
    return RefPointer<PreferenceControl>(row.Get());
}

void PreferencesControl::AddSeparator()
{
    layoutY += SeparatorGap;
    const RefPointer<Texture> sheet = KIVControlMaking::LoadTexture(
        String(PopupSheetPreferencesControl), RenderControlManager::RenderOf(GetManager()));
    // A missing picture costs only the line here, whereas in AddRestartNotice it makes the
    // dialog's creation fail.
    if (!sheet)
        return;
    RefPointer<RenderControl> separator = Make<RenderControl>(GetManager());
    if (!separator->OnCreate())
        return;
    // The picture is stretched over the whole width rather than sizing the control.
    separator->SetInteractionFlags(separator->GetInteractionFlags() &
                                   ~RenderControl::InteractionResizeToImage);
    const Rect rectangle(Vector2(SeparatorRect.min.x, layoutY), SeparatorRect.GetSize());
    if (!separator->Create(GetContentPane(), nullptr, Control::StyleShown, rectangle, 0, false))
        return;
    separator->SetImage(sheet.Get(), &SeparatorPicture);
    decorations.Append(RefPointer<Control>(separator.Get()));
    // A separator takes up 6 in all: 2 above, its own height of 2, and 2 below.
    layoutY += separator->GetSize().y + SeparatorGap;
}

bool PreferencesControl::AddRestartNotice()
{
    Control* pane = GetContentPane();
    // One container for icon and text, so that a single SetVisible shows or hides both.
    restartNotice = Make<Control>(GetManager());
    if (!restartNotice->Create(pane, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    const RefPointer<Texture> sheet = KIVControlMaking::LoadTexture(
        String(PopupSheetPreferencesControl), RenderControlManager::RenderOf(GetManager()));
    if (!sheet)
        return false;

    RefPointer<RenderControl> icon = Make<RenderControl>(GetManager());
    if (!icon->OnCreate() || !icon->Create(restartNotice.Get(), nullptr, Control::StyleShown,
                                           Rect(NoticeIconPosition, 0.0f, 0.0f), 0, true))
        return false;
    icon->SetImage(sheet.Get(), &NoticeIconPicture);
    decorations.Append(RefPointer<Control>(icon.Get()));

    RefPointer<RenderControl> text = Make<RenderControl>(GetManager());
    if (!text->OnCreate() || !text->Create(restartNotice.Get(), nullptr, Control::StyleShown, NoticeTextRect,
                                           RenderControl::InteractionWrapText, true))
        return false;
    text->SetTransparent(true);
    if (ControlKitServices* services = ControlKitServices::Get())
        text->SetFont(services->GetFont(NoticeFont));
    text->SetText(LocalizedString::TextOf("PrefChangeNeedsRestart"));
    text->ResizeHeightToFitText();
    decorations.Append(RefPointer<Control>(text.Get()));

    // Fitted only after the text has its final height, as the container's size is what moves
    // layoutY on below.
    restartNotice->FitToChildren(true, true, true, true);
    restartNotice->SetPosition(Vector2(NoticeX, layoutY));
    // Hidden, yet its height is still added to layoutY, so showing it later does not move the
    // layout.
    restartNotice->SetVisible(false);
    layoutY += restartNotice->GetSize().y + SeparatorGap;
    return true;
}

RefPointer<KIVButtonControl> PreferencesControl::AddButton(const char* captionKey)
{
    RefPointer<KIVButtonControl> button = Make<KIVButtonControl>(GetManager());
    if (!button->CreateSkin(LocalizedString::TextOf(captionKey), GetContentPane(), Vector2(0.0f, 0.0f)))
        return RefPointer<KIVButtonControl>();
    // Makes clicks on the button arrive in OnMouseClicked; FinalRelease undoes the connection.
    ControlObserver::Connect(button.Get());
    return button;
}

bool PreferencesControl::AddButtons()
{
    okButton = AddButton("OK");
    cancelButton = AddButton("CANCEL");
    resetButton = AddButton("RESETPREFERENCES");
    if (!okButton || !cancelButton || !resetButton)
        return false;
    Control* pane = GetContentPane();
    // Anchored to the pane's corners because the pane gets its final size only afterwards, in
    // OnCreate.
    okButton->SetPositionAnchors(BottomRightPreferencesControl, BottomRightPreferencesControl, ButtonMargin,
                                 ButtonMargin, pane);
    // Measured from the right edge, past the OK button: if that is 80 wide, it covers 10 to 90 and
    // Cancel starts at 100, a gap of 10.
    cancelButton->SetPositionAnchors(BottomRightPreferencesControl, BottomRightPreferencesControl,
                                     okButton->GetSize().x + ButtonGap, ButtonMargin, pane);
    resetButton->SetPositionAnchors(BottomLeftPreferencesControl, BottomLeftPreferencesControl, -ButtonMargin,
                                    ButtonMargin, pane);
    SetAcceptControl(okButton.Get());
    SetCancelControl(cancelButton.Get());
    return true;
}

bool PreferencesControl::Show()
{
    // Each Show takes a new baseline, and does so before observing starts, so that HasChanged
    // compares with the values in force at opening.
    for (const RefPointer<PreferenceControl>& row : rows)
        row->Remember();
    // No row differs from its baseline yet, so a notice left from an earlier showing has to go.
    if (restartNotice)
        restartNotice->SetVisible(false);
    ConnectToPreferences();
    return ModalControl::Show();
}

void PreferencesControl::Close()
{
    DisconnectFromPreferences();
    ModalControl::Close();
}

void PreferencesControl::OnAccept()
{
    // Rows write as the user changes them, so this repeats the current values before they are
    // saved.
    for (const RefPointer<PreferenceControl>& row : rows)
    {
        if (row->HasChanged())
            row->Apply();
    }
    SavePreferences();
    Close();
}

void PreferencesControl::OnCancel()
{
    // The dialog is still observing here, so each value written back runs UpdateState, which
    // changes the state of rows but not the list being walked.
    for (const RefPointer<PreferenceControl>& row : rows)
    {
        if (row->HasChanged())
            row->Revert();
    }
    // Needed on cancel too, since reverting has written to the preferences.
    SavePreferences();
    Close();
}

void PreferencesControl::OnButtonClicked(Control* button)
{
    if (!button)
        return;
    if (button == okButton.Get())
    {
        OnAccept();
    }
    else if (button == cancelButton.Get())
    {
        OnCancel();
    }
    else if (button == resetButton.Get())
    {
        // Leaves the dialog open and the remembered values alone, so Cancel can still put back
        // what the reset changed. Nothing is saved until OK or Cancel.
        for (const RefPointer<PreferenceControl>& row : rows)
            row->Reset();
    }
}

void PreferencesControl::OnMouseClicked(Control* sender, const Vector2&, int)
{
    // The position and the mouse button are ignored; only the sender decides what happens.
    OnButtonClicked(sender);
}

void PreferencesControl::OnPreferenceChanged(const String&)
{
    // The key is ignored, as one change can affect several rows and the notice.
    UpdateState();
}

void PreferencesControl::UpdateState()
{
    // Worked out afresh from all rows, so the notice disappears again when the user puts the old
    // value back.
    bool restartNeeded = false;
    for (const RefPointer<PreferenceControl>& row : rows)
        restartNeeded = restartNeeded || (row->HasChanged() && row->NeedsRestart());

    // IsOn is false for a greyed-out row, and a missing row counts as off as well.
    const bool sceneShaders = useShadersInSceneRow && useShadersInSceneRow->IsOn();
    const bool paletteShaders = useShadersInPaletteRow && useShadersInPaletteRow->IsOn();
    // Round edges need both shader rows on, post-processing only the scene row: unticking scene
    // shaders greys out both, unticking palette shaders only round edges.
    if (useRoundEdgesRow)
        useRoundEdgesRow->SetEnabled(context.roundEdgeShadersAvailable && sceneShaders && paletteShaders);
    if (postProcessingRow)
        postProcessingRow->SetEnabled(context.postProcessingEffectCount > 0 && sceneShaders);
    if (restartNotice)
        restartNotice->SetVisible(restartNeeded);
}

void PreferencesControl::SavePreferences()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    // The cast gives null for any other kind of preferences and for none at all; saving is then
    // skipped without a message.
    if (auto* store = dynamic_cast<PreferencesStore*>(preferences.Get()))
        store->Save();
}

void PreferencesControl::ConnectToPreferences()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    // Avoids a second connection to the same preferences if Show is called again without a Close
    // between.
    if (preferences && PreferencesObserver::GetSubject() != preferences.Get())
        PreferencesObserver::Connect(preferences.Get());
}

void PreferencesControl::DisconnectFromPreferences()
{
    // Called from both Close and FinalRelease, so it can run when nothing is connected.
    PreferencesObserver::Disconnect();
}

} // namespace VARO
