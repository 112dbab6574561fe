#pragma once

#include "Base/BasicMap.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class BrickDatabase;

// Where the database holds a design that the reader's corrections make (a half of the split
// design, a replacement) only as a part of a two-part assembly, a brick of it is no brick of
// the library: each pair of such bricks that stand as the assembly puts its parts becomes one
// brick of the assembly, in the place of the first.
class QBZML5AssemblyJoin
{
public:
    // The item numbers of each split brick, by its first half.
    using SplitItemNumbers = BasicMap<const StorageScene2::Brick*, String>;

    // Joins the pairs throughout the tree; the halves of one split brick get its item numbers
    // back.
    static void Join(StorageScene2& target, const BrickDatabase& database, const SplitItemNumbers& itemNosOfSplits);
};

} // namespace VARO
