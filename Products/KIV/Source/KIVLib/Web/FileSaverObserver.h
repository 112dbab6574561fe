#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class FileSaver;

// Hears one saver: its progress and its one outcome.
class FileSaverObserver : public Observer<FileSaver, FileSaverObserver>
{
public:
    virtual void OnSaveProgress(u32 done, u32 total) = 0;
    virtual void OnSaveFailed() = 0;
    virtual void OnSaveFinished(u32 result) = 0;
};

} // namespace VARO
