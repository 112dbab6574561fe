#pragma once

namespace VARO {

// Registers the built-in storage factories with the process-wide object
// factory, in order: the native file system (mounts "file"), the archive
// factories, the memory store (mounts "memory"). Stops with false at the
// first failure. Called once, early in start-up.
bool RegisterStorageFactories();

// The first step alone.
bool RegisterMacOSXStorageFactory();
bool RegisterMemoryStorageFactory();

} // namespace VARO
