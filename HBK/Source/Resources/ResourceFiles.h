#pragma once

#include "Base/Types.h"

namespace VARO {

class Path;

// Saves the bytes as the whole content of the file at `path` with the storage
// layer's safe save: at every moment either the old or the new file is whole.
// On failure the target is left as it was and no temporary file remains.
[[nodiscard]] bool ReplaceFileContents(const Path& path, const void* bytes, u32 count);

} // namespace VARO
