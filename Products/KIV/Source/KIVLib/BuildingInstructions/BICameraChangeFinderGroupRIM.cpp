#include "KIVLib/BuildingInstructions/BICameraChangeFinderGroupRIM.h"

namespace VARO {

void BICameraChangeFinderGroupRIM::Update()
{
    finder->GroupRemovedBricks();
    RunInMainThreadObserver::Update();
}

} // namespace VARO
