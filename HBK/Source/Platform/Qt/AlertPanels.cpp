/*
 * Shows alert panels and returns the answer as a number; ShowMessage and ShowConfirmation are
 * short forms of ShowMessageBox. While the process-wide switch is on, the text goes to stderr and
 * 0 is returned at once, without making a panel.
 */
#include "Platform/Qt/AlertPanels.h"

#include "Base/AString.h"
#include "Base/RefPointer.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"

#include <atomic>
#include <cstdio>

namespace VARO {

namespace {

void WriteAlert(const String& message, const String* title)
{
    // Both converted texts are held in locals so that the GetData pointers stay valid through
    // fprintf.
    const AString titleText = title != nullptr ? title->ToUTF8() : AString();
    const AString messageText = message.ToUTF8();
    std::fprintf(stderr, "Alert: %s\n%s\n", titleText.GetData(), messageText.GetData());
    std::fflush(stderr);
}

// Atomic, so that one thread may set the switch while another reads it.
std::atomic<bool>& AlertsToStandardError()
{
    static std::atomic<bool> send{false};
    return send;
}

} // namespace

void SendAlertsToStandardError(bool send)
{
    AlertsToStandardError().store(send);
}

bool AlertsGoToStandardError()
{
    return AlertsToStandardError().load();
}

int ShowMessageBox(const String& message, const String* title, const String* defaultButton,
                   const String* alternateButton, const String* otherButton)
{
    if (AlertsGoToStandardError())
    {
        WriteAlert(message, title);
        return 0;
    }
    const RefPointer<RunAlertPaneleUpdateObserver> panel(
        new RunAlertPaneleUpdateObserver(message, title, defaultButton, alternateButton, otherButton));
    return panel->Run();
}

void ShowMessage(const String& message, const String* title)
{
    ShowMessageBox(message, title, nullptr, nullptr, nullptr);
}

bool ShowConfirmation(const String& message, const String* title)
{
    const String cancel("Cancel");
    // Cancel gives 1, so only the default button confirms. With alerts sent to stderr the answer
    // is 0, which counts as a yes.
    return ShowMessageBox(message, title, nullptr, &cancel, nullptr) == 0;
}

} // namespace VARO
