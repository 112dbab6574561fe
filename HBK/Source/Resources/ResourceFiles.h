#pragma once

#include "Base/Types.h"

namespace VARO {

class Path;

// Writes the bytes to a temporary file beside the target and renames it to
// the target's name only when every byte was written. On failure the target
// is left as it was and the temporary file is removed.
bool ReplaceFileContents(const Path& path, const void* bytes, u32 count);

} // namespace VARO
