#pragma once

#include "Base/KIVBrands.h"
#include "Base/String.h"

namespace VARO {

// What the developer report shows of the web service; the web layer registers one at
// start-up, since the building view lies below it.
class DeveloperReportSource
{
public:
    virtual ~DeveloperReportSource() = default;

    // The communicator's values, one "   name = value\n" line each.
    virtual String GetCommunicatorValues() = 0;
    virtual String GetUploadModelURL(KIVBrands brand) = 0;
    virtual String GetCheckPriceURL(KIVBrands brand) = 0;

    // Null until registered; the caller keeps the source alive while it is registered.
    static DeveloperReportSource* Get();
    static void Register(DeveloperReportSource* source);
};

} // namespace VARO
