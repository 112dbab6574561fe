#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "KIVLib/Application/StartupExtension.h"

namespace VARO {

// The test executable's addition to the start-up: alerts go to stderr, answered with their
// default button, and file panels, the print dialog and the desktop are answered by
// `ScriptedPanelAnswers` from the start; the scripts get the functions that drive and read
// the program (the pointer, positions of controls, the model as text, the edit history's
// depth, the panels' answers, the menu bar as text); encrypted connections also trust a
// test's own certificate authority.
class TestHooks : public StartupExtension
{
public:
    // Adds the hooks to the start-up; called by the test executable before it starts.
    static void Install();
    // Every script function the hooks publish, for checks that the shipped program has none.
    static BasicArray<String> GetScriptNames();
    // The certificate authorities that "KIVMAKER_TEST_AUTHORITY" and "KIVMAKER_TEST_CA" name
    // (PEM files), trusted besides the system's, so a run can talk to a test's own service.
    // True when each is unset or trusted; a refused one is written to standard error.
    static bool TrustTestAuthority();

    void Start() override;
    void PublishToScripts(LuaPlus::LuaState& state) override;
};

} // namespace VARO
