/*
 * Plugs the desktop layer into the core library's `Platform`: two lambdas route special
 * directories to `SpecialDirectories`, and a small adapter routes opening requests to
 * `DesktopServices`. Calling it again sets equal handlers anew.
 */
#include "Platform/Qt/PlatformServices.h"

#include "Base/Platform.h"
#include "Platform/Qt/DesktopServices.h"
#include "Platform/Qt/SpecialDirectories.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

class DesktopServicesProvider : public DesktopProvider
{
public:
    bool OpenURL(const String& url) override { return DesktopServices::OpenURL(url); }
    bool OpenPathAsURL(const Path& path) override { return DesktopServices::OpenPathAsURL(path); }
    bool OpenFile(const Path& path, bool deactivate) override
    {
        return DesktopServices::OpenFile(path, deactivate);
    }
};

} // namespace

void InstallPlatformServices()
{
    Platform& platform = Platform::Get();
    platform.SetSpecialDirectoryProvider([](u32 id, bool userDomain) {
        return SpecialDirectories::Get().GetSpecialDirectory(id, userDomain);
    });
    platform.SetSpecialDirectoryReplacer([](u32 id, Directory* directory, bool userDomain) {
        SpecialDirectories::Get().SetSpecialDirectory(id, directory, userDomain);
    });
    // Static, so that the address given to `Platform` stays good after this function returns;
    // repeated calls pass the same object.
    static DesktopServicesProvider desktop;
    platform.SetDesktopProvider(&desktop);
}

} // namespace VARO
