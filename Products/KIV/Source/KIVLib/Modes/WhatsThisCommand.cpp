/*
 * Keeps a command's two states in step with their sources: the toggle mirrors the application's
 * extended-tooltip flag, the enable state follows a preference stored as text. Do flips the flag
 * and copies the result to the toggle. A change of the preference arrives through the observer
 * connection made in the constructor and recomputes both states. FinalRelease cuts that connection
 * before the base class lets go.
 */
#include "KIVLib/Modes/WhatsThisCommand.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

namespace {

const char* const kShowTooltipsKey = "SHOWTOOLTIPS";

bool ExtendedTooltipShown()
{
    const ApplicationServices* application = ApplicationServices::Get();
    return application && application->GetShowExtendedTooltip();
}

// An unreadable value reads false, as a missing key does.
bool TooltipsShown(Preferences* preferences)
{
    String text;
    bool shown = false;
    return preferences && preferences->GetPreference(String(kShowTooltipsKey), text) && FromString(shown, text) &&
           shown;
}

} // namespace

WhatsThisCommand::WhatsThisCommand() : Command(true, true)
{
    SetToggled(ExtendedTooltipShown());
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
}

WhatsThisCommand::~WhatsThisCommand() = default;

void WhatsThisCommand::FinalRelease()
{
    PreferencesObserver::Disconnect();
    Command::FinalRelease();
}

void WhatsThisCommand::Do()
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    // The new value comes from the application's flag, not from the command's own toggle, so a
    // flag changed elsewhere is still flipped from its real state.
    const bool extended = !application->GetShowExtendedTooltip();
    application->SetShowExtendedTooltip(extended);
    SetToggled(extended);
}

void WhatsThisCommand::UpdateCommandEnable()
{
    // Without a connected subject the pointer is null, which reads as false and leaves the command
    // disabled.
    SetEnable(TooltipsShown(PreferencesObserver::GetSubject()));
    SetToggled(ExtendedTooltipShown());
}

void WhatsThisCommand::OnPreferenceChanged(const String& key)
{
    if (key.EqualsNoCase(String(kShowTooltipsKey)))
        UpdateCommandEnable();
}

void WhatsThisCommand::OnConnect(Preferences*)
{
    UpdateCommandEnable();
}

} // namespace VARO
