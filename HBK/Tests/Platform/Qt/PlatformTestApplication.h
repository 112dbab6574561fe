#pragma once

#include "Base/BasicArray.h"
#include "Base/MainUpdater.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/SystemUpdater.h"
#include "Base/UpdateObserver.h"
#include "Platform/Qt/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace VARO::PlatformTest {

// An update observer that runs a function on every tick.
class TickObserver : public UpdateObserver
{
public:
    explicit TickObserver(std::function<void()> tickAction) : onTick(std::move(tickAction)) {}
    void Update() override { onTick(); }

private:
    std::function<void()> onTick;
};

inline RefPointer<TickObserver> ConnectTo(const RefPointer<Updater>& updater, std::function<void()> onTick)
{
    RefPointer<TickObserver> observer = Make<TickObserver>(std::move(onTick));
    observer->Connect(updater.Get());
    return observer;
}

// Runs `call` once the event loop that is running `delayMilliseconds` from
// now gets to it.
inline void After(int delayMilliseconds, std::function<void()> call)
{
    QTimer::singleShot(delayMilliseconds, std::move(call));
}

// How long a test waits for the event or the state it needs before it gives up. Only a safety
// net: a loaded machine may take seconds for what an idle one does in milliseconds.
constexpr int kPatienceMilliseconds = 30000;

// Runs the event loop until `reached` holds; false if the patience ran out first.
inline bool WaitUntil(const std::function<bool()>& reached, int patienceMilliseconds = kPatienceMilliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!reached())
    {
        if (elapsed.elapsed() > patienceMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Gives up a run whose awaited event never comes: calls `giveUp` once the patience has run
// out. The timer goes with the scope, so a run that ended in time leaves nothing behind.
class Patience
{
public:
    explicit Patience(std::function<void()> giveUp)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, action = std::move(giveUp)] {
            ranOut = true;
            action();
        });
        timer.start(kPatienceMilliseconds);
    }
    Patience(const Patience&) = delete;
    Patience& operator=(const Patience&) = delete;

    bool HasRunOut() const { return ranOut; }

private:
    QTimer timer;
    bool ranOut = false;
};

inline const BasicArray<String>& TestArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/PlatformTest")};
    return arguments;
}

} // namespace VARO::PlatformTest
