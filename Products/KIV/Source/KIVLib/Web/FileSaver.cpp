/*
 * Reports a save that has no work in it: Start announces 0 of 1 and joins the main updater, and
 * the first tick announces 1 of 1, leaves the updater and reports success. Attach, Leave and the
 * report methods are the pieces derived savers build on.
 */
#include "KIVLib/Web/FileSaver.h"

#include "Base/MainUpdater.h"

namespace VARO {

void FileSaver::FinalRelease()
{
    DetachAllObservers();
    UpdateObserver::Disconnect();
    Object::FinalRelease();
}

void FileSaver::Start()
{
    ReportProgress(0, 1);
    Attach();
}

void FileSaver::Update()
{
    ReportProgress(1, 1);
    // Leaves before the outcome is told, because the listener may drop this saver in reply and no
    // second tick may follow.
    Leave();
    ReportFinished(1);
}

void FileSaver::Attach()
{
    if (const RefPointer<Updater> updater = MainUpdater::Get())
        UpdateObserver::Connect(updater.Get());
}

void FileSaver::Leave()
{
    UpdateObserver::Disconnect();
}

void FileSaver::ReportProgress(u32 done, u32 total)
{
    Notify(&FileSaverObserver::OnSaveProgress, done, total);
}

void FileSaver::ReportFailed()
{
    Notify(&FileSaverObserver::OnSaveFailed);
}

void FileSaver::ReportFinished(u32 result)
{
    Notify(&FileSaverObserver::OnSaveFinished, result);
}

} // namespace VARO
