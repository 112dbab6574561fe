#pragma once

#include "Base/BasicArray.h"
#include "Base/MainUpdater.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/SystemUpdater.h"
#include "Base/UpdateObserver.h"
#include "Platform/Qt/Application.h"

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

inline const BasicArray<String>& TestArguments()
{
    static const BasicArray<String> arguments{String("/opt/kiv/PlatformTest")};
    return arguments;
}

} // namespace VARO::PlatformTest
