#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElementBrick.h"

namespace VARO {

class KIVBrick;

// The record of a scene brick made from a palette brick; null when the brick carries no
// palette brick of this palette.
RefPointer<PrimitiveElementBrick> RecordSceneBrick(KIVBrick* brick);

} // namespace VARO
