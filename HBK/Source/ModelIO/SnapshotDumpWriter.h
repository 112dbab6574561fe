#pragma once

namespace VARO {

class Path;
class StorageScene2;

// Writes a scene's snapshot dump as a QBZML version 5 file.
bool WriteSnapshotDump(const StorageScene2& stored, const Path& path);
// Makes it the scene's snapshot writer; the scene sits below the model files and cannot
// reach the writer itself. Safe to call more than once.
void InstallSnapshotDumpWriter();

} // namespace VARO
