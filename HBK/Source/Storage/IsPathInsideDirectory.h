#pragma once

namespace VARO {

class Directory;
class Path;

// Whether the path names something below the folder (the folder itself is
// not below it): the path's chain of directories must pass through the
// folder, and on the native volume the entry, with every symbolic link on
// its way followed, must also lie below the folder's own resolved location.
// A name that does not exist yet is judged by its directory.
bool IsPathInsideDirectory(const Path& path, const Directory* folder);

} // namespace VARO
