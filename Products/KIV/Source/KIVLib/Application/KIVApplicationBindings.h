#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class KIVApplication;

// Registers the script classes "KIVApplication", "KIVApplicationObserver",
// "KIVWebCommunicator" and "PreferencesObserver" (the class "Object" must exist) and
// publishes the application and the web communicator in the global table "KIV" (made when
// missing) as "application" and "webCommunicator".
void RegisterKIVApplicationBindings(LuaPlus::LuaState* state, KIVApplication* application);

} // namespace VARO
