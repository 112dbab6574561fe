#pragma once

#include "Base/RunInMainThreadObserver.h"
#include "Base/Updater.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

#include <mutex>

namespace VARO {

// Groups the bricks a camera change finder handed to the main thread, where each is
// measured: one visit for many bricks instead of one for each.
class BICameraChangeFinderGroupRIM : public RunInMainThreadObserver
{
public:
    explicit BICameraChangeFinderGroupRIM(BICameraChangeFinder* owner) : finder(owner) {}

    void Update() override;
    // The finder is going away: a job that has not run yet then does nothing, and one
    // running is waited for.
    void Abandon();

private:
    std::mutex finderLock;
    BICameraChangeFinder* finder;
};

} // namespace VARO
