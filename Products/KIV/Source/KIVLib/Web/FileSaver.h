#pragma once

#include "Base/Notifier.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/Web/FileSaverObserver.h"

namespace VARO {

// Writes out a downloaded body on the main updater's ticks, one step per tick, and
// reports its progress and its one outcome. This one has nothing to write: the body stays
// where the downloader keeps it, and the first tick reports success with 1.
class FileSaver : public UpdateObserver, public Notifier<FileSaverObserver>
{
public:
    FileSaver() = default;

    void FinalRelease() override;
    void Update() override;
    virtual void Start();

protected:
    void Attach();
    void Leave();
    void ReportProgress(u32 done, u32 total);
    void ReportFailed();
    void ReportFinished(u32 result);
};

} // namespace VARO
