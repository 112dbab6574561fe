/*
 * Holds the one installed upload service for the upload commands, counted here until replaced or
 * taken away; Get lends an uncounted pointer.
 */
#include "KIVLib/Commands/UploadServices.h"

namespace VARO {

namespace {

RefPointer<UploadServices>& InstalledUploadServices()
{
    static RefPointer<UploadServices> installed;
    return installed;
}

} // namespace

UploadServices* UploadServices::Get()
{
    return InstalledUploadServices().Get();
}

void UploadServices::Install(UploadServices* services)
{
    InstalledUploadServices() = services;
}

} // namespace VARO
