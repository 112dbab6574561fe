/*
 * Holds one global pointer without owning it: registering replaces the former source, and
 * registering null leaves none.
 */
#include "KIVLib/BuildingView/DeveloperReportSource.h"

namespace VARO {

namespace {

DeveloperReportSource* registeredReportSource = nullptr;

} // namespace

DeveloperReportSource* DeveloperReportSource::Get()
{
    return registeredReportSource;
}

void DeveloperReportSource::Register(DeveloperReportSource* source)
{
    registeredReportSource = source;
}

} // namespace VARO
