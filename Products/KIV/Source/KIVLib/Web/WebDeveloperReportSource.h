#pragma once

#include "KIVLib/BuildingView/DeveloperReportSource.h"

namespace VARO {

// The web communicator's values for the building view's developer report.
class WebDeveloperReportSource : public DeveloperReportSource
{
public:
    String GetCommunicatorValues() override;
    String GetUploadModelURL(KIVBrands brand) override;
    String GetCheckPriceURL(KIVBrands brand) override;

    // The one source of the program, registered for its whole run.
    static void RegisterShared();
};

} // namespace VARO
