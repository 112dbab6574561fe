#pragma once

#include "Base/Object.h"
#include "Base/String.h"

namespace VARO {

class AlertPanelResponder;

// One alert panel: its texts, and its answer once shown. The button texts
// are borrowed from the caller for the duration of Run.
class RunAlertPaneleUpdateObserver : public virtual Object
{
public:
    RunAlertPaneleUpdateObserver(const String& message, const String* title, const String* defaultButton,
                                 const String* alternateButton, const String* otherButton);

    // Shows the panel and waits for the answer: 0 default, 1 alternate, 2
    // other. Without a desktop application nothing is shown and the answer is 1.
    int Run();

    const String& GetMessage() const { return message; }
    const String* GetTitle() const { return title; }
    const String* GetDefaultButton() const { return defaultButton; }
    const String* GetAlternateButton() const { return alternateButton; }
    const String* GetOtherButton() const { return otherButton; }
    int GetResult() const { return result; }
    bool GetAppWasRunning() const { return appWasRunning; }

    // Installs the responder (not owned) that answers every panel in place of
    // the desktop; null shows real panels again.
    static void SetResponder(AlertPanelResponder* responder);

private:
    void ShowPanel();
    static int MapAnswer(int answer);

    String message;
    const String* title;
    const String* defaultButton;
    const String* alternateButton;
    const String* otherButton;
    int result = -1;
    bool appWasRunning = false;
};

} // namespace VARO
