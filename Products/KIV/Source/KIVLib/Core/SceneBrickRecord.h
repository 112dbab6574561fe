#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElementBrick.h"

namespace VARO {

class Brick;
class BrickDatabase;
class KIVBrick;

// The record of a scene brick made from a palette brick; null when the brick carries no
// palette brick of this palette.
RefPointer<PrimitiveElementBrick> RecordSceneBrick(KIVBrick* brick);
// The palette's record of the brick, or, for a brick no palette entry describes, one
// described by its own design and materials.
RefPointer<PrimitiveElementBrick> RecordAnySceneBrick(Brick& brick, BrickDatabase* database);

} // namespace VARO
