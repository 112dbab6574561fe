#pragma once

#include "Base/String.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickDatabase;

// The tooltip text of a palette brick: its design name, "Part:" or "Assembly:" with the
// design and item numbers, its main groups, then each part's materials and decorations,
// lines ending in CR LF. database may be null (no design name then).
String GetBrickDescription(BrickDatabase* database, const BrickPalette::Brick* brick);

} // namespace VARO
