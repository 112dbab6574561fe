#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/StoredModelView.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// Checks the bricks of a freshly read model tree against the brick database and brings them
// into its form (BrickDatabase::ValidateBrick). Lives here, where both the tree and the
// database are known; the database itself sees only a copy of each brick.
class StoredModelValidator
{
public:
    // Validates every brick in order. A brick that fails is left as it was read and traced
    // with the reason. Returns how many failed. Only reads the database, so several threads
    // may validate their own trees at once.
    static u32 ValidateBricks(const BrickDatabase& database, StorageScene2& scene);

    // One brick; changed only when the result is Valid.
    static BrickDatabase::BrickValidation ValidateBrick(const BrickDatabase& database, StorageScene2::Brick& brick);

    // The brick's design and its parts (design, materials, decorations, bone transformations).
    static StoredModelView::Brick CopyToView(const StorageScene2::Brick& brick);
};

} // namespace VARO
