#pragma once

#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "KIVLib/Modes/CopyFilesPGThread.h"

namespace VARO {

class StartMode;

// Watches a copy thread from the main updater: reports its progress on every
// tick while it runs, and its end exactly once.
class PGThreadUpdateObserver : public UpdateObserver
{
public:
    PGThreadUpdateObserver(StartMode* startMode, const String& name, Directory* destination);
    ~PGThreadUpdateObserver() override;

    // Connects to the main updater and starts the thread; a thread that did
    // not start fails on the first tick.
    void Start();
    void Update() override;

    // Joins the thread; the start mode lets the observer go only after its end.
    void WaitForThread() { thread.WaitUntilFinished(); }

protected:
    virtual void OnThreadSucceeded(u32 value) = 0;
    virtual void OnThreadProgress(u32 value, u32 total) = 0;
    virtual void OnThreadFailed() = 0;

    StartMode* startMode;

private:
    CopyFilesPGThread thread;
};

} // namespace VARO
