/*
 * Supplies the text of a hover tooltip from the brick database, gated by two preferences. One is
 * cached in a member at construction and refreshed through the preference observer; the other is
 * read on each text update. Both the create and the update path go through UpdateText before they
 * hand over to the base class, so the description matches the element that was last set as
 * hovered.
 */
#include "KIVLib/Tools/SelectionToolTooltipAugmentation.h"

#include "Base/Preferences.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Palettes/PalettePreferences.h"

namespace VARO {

SelectionToolTooltipAugmentation::SelectionToolTooltipAugmentation(BrickConnectSceneManager* manager)
    : StandardTextTooltipAugmentation(nullptr, String()), sceneManager(manager)
{
    if (const RefPointer<Preferences> preferences = Preferences::Get())
    {
        PreferencesObserver::Connect(preferences.Get());
        ReadBoolPreference(preferences.Get(), "BRICKTOOLTIP", showBrickTooltip);
    }
}

SelectionToolTooltipAugmentation::~SelectionToolTooltipAugmentation() = default;

void SelectionToolTooltipAugmentation::FinalRelease()
{
    // The observer link goes first, so no preference change reaches the object while the base
    // class takes it down.
    PreferencesObserver::Disconnect();
    StandardTextTooltipAugmentation::FinalRelease();
}

bool SelectionToolTooltipAugmentation::UpdateText()
{
    // Read at the moment of use, so switching developer mode needs no restart.
    bool developerMode = false;
    ReadBoolPreference(Preferences::Get().Get(), "DeveloperMode", developerMode);
    if (!developerMode || !hoverElement || !sceneManager)
        return false;
    const String description =
        KIVModelFiles::GetSceneBrickDescription(sceneManager->GetBrickDatabase(), hoverElement);
    // Setting the text asks the presenter to refresh, which lands here again.
    if (description != GetText())
        SetText(description);
    return true;
}

bool SelectionToolTooltipAugmentation::CreateTooltipControl(RefPointer<Control>& tooltip, Parts& parts)
{
    // The cached flag is tested first, so with it off neither the preferences nor the brick
    // database are consulted.
    if (!showBrickTooltip || !UpdateText())
        return false;
    return StandardTextTooltipAugmentation::CreateTooltipControl(tooltip, parts);
}

bool SelectionToolTooltipAugmentation::UpdateTooltipControl(Control* tooltip, Parts& parts)
{
    if (!UpdateText())
        return false;
    return StandardTextTooltipAugmentation::UpdateTooltipControl(tooltip, parts);
}

void SelectionToolTooltipAugmentation::OnPreferenceChanged(const String& key)
{
    if (IsPreferenceKey(key, "BRICKTOOLTIP"))
        ReadBoolPreference(Preferences::Get().Get(), "BRICKTOOLTIP", showBrickTooltip);
}

} // namespace VARO
