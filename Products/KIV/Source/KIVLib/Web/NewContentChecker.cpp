/*
 * Checks in two steps whether the installation is current. The first request brings the offered
 * application version; a newer one ends the check at once, otherwise a second request downloads
 * the brick version list, which is compared with the installed version. Failure at either step is
 * reported as a status too, and observers hear the result through Report.
 */
#include "KIVLib/Web/NewContentChecker.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Base/FourCharCode.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "KIVLib/Web/BrickVersionLoaderXML.h"
#include "Storage/File.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

class NewContentCheckerInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<NewContentChecker>(); }
};

} // namespace

NewContentChecker* NewContentChecker::Get()
{
    NewContentCheckerInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("NIDC"), instantiator);
    return dynamic_cast<NewContentChecker*>(object.Get());
}

void NewContentChecker::CheckForNewContent(const Version& installedBrickSetVersion)
{
    // Kept until the downloaded list arrives, since the comparison happens only then.
    installedVersion = installedBrickSetVersion;
    // The requests of an earlier check are no longer heard, and go at the end of the tick.
    if (caller)
    {
        // Silenced before release, because the old request lives on until the end of the tick and
        // could otherwise report into the new check.
        caller->SetHandler(nullptr);
        ReleaseAfterUpdate(caller.Get());
    }
    if (brickVersionCaller)
    {
        brickVersionCaller->SetHandler(nullptr);
        ReleaseAfterUpdate(brickVersionCaller.Get());
        // Cleared because its successor is made only after the first reply, whereas caller is
        // replaced just below.
        brickVersionCaller = nullptr;
    }
    caller = Make<NewContentCallerDelegator>(this);
    caller->Call();
}

void NewContentChecker::OnNewContentReceived(u32, const String&)
{
    String name;
    Version application{0, 0, 0, 0};
    // An application whose version cannot be read is not compared; the check goes on to the brick
    // sets.
    if (KIVWebObserver::GetApplicationIdentity(name, application) && application < caller->GetOfferedVersion())
        return Report(StatusNewApplication);
    if (brickVersionCaller)
    {
        brickVersionCaller->SetHandler(nullptr);
        ReleaseAfterUpdate(brickVersionCaller.Get());
    }
    brickVersionCaller = Make<BrickVersionDownloaderCaller>(this);
    brickVersionCaller->Download();
}

void NewContentChecker::OnNewContentFailed()
{
    Report(StatusFailed);
}

void NewContentChecker::OnBrickVersionDownloaded(u32, const Path& file)
{
    const RefPointer<File> list = file.OpenFile(ModeRead | ModeShareRead, false);
    BasicMap<Version, String, Less<Version>> newer;
    bool fullUpdate = false;
    // A list that cannot be opened or loaded counts as a failure, never as being current; only a
    // successful load with no entries does.
    if (!list || !BrickVersionLoaderXML().Load(list.Get(), newer, fullUpdate, installedVersion))
        return Report(StatusFailed);
    Report(newer.IsEmpty() ? StatusCurrent : StatusNewBricks);
}

void NewContentChecker::OnBrickVersionFailed()
{
    Report(StatusFailed);
}

void NewContentChecker::Report(u32 status)
{
    Notify(&NewContentCheckerObserver::OnNewContentStatus, status);
}

} // namespace VARO
