/*
 * Keeps one process-wide pointer in a function-local static, which Install overwrites and Get
 * returns as last stored.
 */
#include "UI/ControlKitServices.h"

namespace VARO {

namespace {

ControlKitServices*& InstalledServices()
{
    static ControlKitServices* installed = nullptr;
    return installed;
}

} // namespace

ControlKitServices* ControlKitServices::Get()
{
    return InstalledServices();
}

void ControlKitServices::Install(ControlKitServices* services)
{
    InstalledServices() = services;
}

} // namespace VARO
