#include "Platform/Qt/AlertPanels.h"

#include "Base/RefPointer.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"

namespace VARO {

int ShowMessageBox(const String& message, const String* title, const String* defaultButton,
                   const String* alternateButton, const String* otherButton)
{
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
    return ShowMessageBox(message, title, nullptr, &cancel, nullptr) == 0;
}

} // namespace VARO
