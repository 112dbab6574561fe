#pragma once

#include "KIVLib/BuildingInstructions/BIEvent.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// Succeeds when every brick of the order connects to a brick placed before it, unless it is
// the first brick placed of its connected piece of the order's bricks.
::testing::AssertionResult HasNoFloatingBrick(const BIEvent::EventList& order);
// The same for every list of the map: the whole model's under the null key and each
// substep's own; a substep's event counts in its parent's list like a brick.
::testing::AssertionResult HasNoFloatingBrick(const BISubstepEventMap& lists);
// The same on the connections the model scene made between the bricks' elements (on the real
// physics when the scene runs on it) instead of the generator's own neighbour lists.
::testing::AssertionResult HasNoFloatingBrickInScene(const BISubstepEventMap& lists);
// How many events of the list put a brick on one that comes later, joined to it from below in
// the model scene, that touched something placed before and so could have come first; a
// substep's event counts like a brick.
u32 CountPlacedBeforeTheirSupport(const BIEvent::EventList& order);
u32 CountPlacedBeforeTheirSupport(const BISubstepEventMap& lists);

} // namespace VARO::Testing
