/*
 * Routes the special directory requests of Platform to SpecialDirectories, which the lambda looks
 * up at each request, not at installation.
 */
#include "Platform/Mac/PlatformServices.h"

#include "Base/Platform.h"
#include "Platform/Mac/SpecialDirectories.h"
#include "Storage/Directory.h"

namespace VARO {

void InstallPlatformServices()
{
    Platform::Get().SetSpecialDirectoryProvider([](u32 id, bool userDomain) {
        return SpecialDirectories::Get().GetSpecialDirectory(id, userDomain);
    });
}

} // namespace VARO
