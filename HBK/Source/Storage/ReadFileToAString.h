#pragma once

#include "Base/AString.h"

namespace VARO {

class Directory;
class File;
class Path;

// Reads the whole file, from its current position, into one new buffer that
// `out` then holds. False when the file cannot be opened or read; `out` is
// then unchanged.
[[nodiscard]] bool ReadFileToAString(File* file, AString& out);
[[nodiscard]] bool ReadFileToAString(const Path& path, AString& out);
[[nodiscard]] bool ReadFileToAString(Directory* directory, const Path& name, AString& out);

} // namespace VARO
