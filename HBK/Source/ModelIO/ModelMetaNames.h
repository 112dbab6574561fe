#pragma once

#include "Base/BasicArray.h"
#include "Base/Refusal.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// Meta records are written as elements named after them, with their keys as attribute
// names. A name that is no XML name would leave a file that cannot be read back, so the
// writers refuse the model: false, with the refusal saying which name.
bool CheckMetaNames(const BasicArray<StorageScene2::Meta>& metas, Refusal& refusal);

} // namespace VARO
