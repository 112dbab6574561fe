#pragma once

#include "Base/String.h"

namespace VARO {

class BrickConnectSceneControl;
class LocalizedString;

// The application's warning alert with an OK button, "%s" in the message standing for
// detail. Nothing without an application.
void ShowCommandWarning(const LocalizedString& message, const String& detail);
// The application's question alert with YES and NO; true only for YES. False without an
// application.
bool AskYesOrNo(const LocalizedString& message, const LocalizedString& title);
// True, after telling the user, while the view loads a model: its scene is not to be read.
bool RefuseWhileModelLoads(const BrickConnectSceneControl* view);

} // namespace VARO
