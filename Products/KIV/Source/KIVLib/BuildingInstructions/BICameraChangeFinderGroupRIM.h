#pragma once

#include "Base/RunInMainThreadObserver.h"
#include "Base/Updater.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"

namespace VARO {

// Groups the bricks a camera change finder was told of since it last grouped, on the main
// thread, where each is measured: one visit for many bricks instead of one for each.
class BICameraChangeFinderGroupRIM : public RunInMainThreadObserver
{
public:
    explicit BICameraChangeFinderGroupRIM(BICameraChangeFinder* owner) : finder(owner) {}

    void Update() override;

private:
    BICameraChangeFinder* finder;
};

} // namespace VARO
