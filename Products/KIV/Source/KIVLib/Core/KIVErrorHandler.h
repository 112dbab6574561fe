#pragma once

#include "Base/ErrorHandler.h"
#include "Base/FourCharCode.h"
#include "Base/Types.h"
#include "Base/VisitFunction.h"

namespace VARO {

// Shows the start-up's own error reports to the user, titled "SETUPERRORTITLE",
// before the trace log writes them. A failed scene-manager set-up also asks
// the next start to clean the user's data folder.
class KIVErrorHandler : public ErrorHandler, public VisitFunction
{
public:
    // The facility of the application's own reports.
    static constexpr u32 kApplicationFacility = FourCharCode(" KIV");
    // The value of a scene-manager set-up failure.
    static constexpr u16 kSceneManagerFailed = 8;

    void HandleError(ErrorTree* node) override;
    void HandleNode(ErrorTree* node) override;
    void Visit(ErrorTree* node) override { HandleNode(node); }
};

} // namespace VARO
