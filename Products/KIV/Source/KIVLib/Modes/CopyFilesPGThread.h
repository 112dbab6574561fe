#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "ModelIO/ProgressBarThread.h"

namespace VARO {

class Directory;

// Copies one entry of the asset folder into a destination folder on a worker
// thread: a single file as it is, a folder file by file with its progress in
// whole percent. A folder copy fails unless every file it counted was copied.
class CopyFilesPGThread : public ProgressBarThread
{
public:
    CopyFilesPGThread(const String& entryName, Directory* destination);
    ~CopyFilesPGThread() override;

    bool Run() override;

    // Exposed for tests: the files below a folder, and the copy of a tree.
    bool CountFiles(Directory* folder, u32& count);
    bool CopyTree(Directory* source, Directory* target, u32& copied, u32 count);

private:
    bool CopySingleFile(Directory* assets);

    String entryName;
    RefPointer<Directory> destination;
};

// Copies a file of `source` into `target` under the same name and lets its
// owner write it; false when the copy failed.
bool CopyFileWritable(Directory* source, const String& name, Directory* target);

} // namespace VARO
