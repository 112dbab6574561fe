#pragma once

#include "Base/String.h"

namespace VARO {

// Native alert panels, usable before the main loop runs and while it runs.
// Each blocks until answered. Without a desktop application nothing is shown.

// Only the default button.
void ShowMessage(const String& message, const String* title);
// The default button and "Cancel"; true for the default button.
bool ShowConfirmation(const String& message, const String* title);
// 0 for the default button, 1 for the alternate one, 2 for the other one or
// any other way of closing the panel. Null buttons are left out, except the
// default one, which then shows the standard "OK".
int ShowMessageBox(const String& message, const String* title, const String* defaultButton,
                   const String* alternateButton, const String* otherButton);

// Once sent to stderr, every alert is written there and answered with its
// default button, so that the program runs without anyone to answer (the
// test executable, which process tests run, sends them there at start-up).
void SendAlertsToStandardError(bool send);
bool AlertsGoToStandardError();

} // namespace VARO
