/*
 * Groups the handed bricks under a lock that Abandon also takes, so the finder cannot go away
 * halfway through a run.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinderGroupRIM.h"

namespace VARO {

void BICameraChangeFinderGroupRIM::Update()
{
    {
        std::lock_guard<std::mutex> lock(finderLock);
        if (finder)
            finder->GroupHandedBricks();
    }
    RunInMainThreadObserver::Update();
}

void BICameraChangeFinderGroupRIM::Abandon()
{
    std::lock_guard<std::mutex> lock(finderLock);
    finder = nullptr;
}

} // namespace VARO
