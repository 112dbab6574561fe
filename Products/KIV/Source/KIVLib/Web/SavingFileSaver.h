#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Web/FileSaver.h"
#include "Storage/Path.h"

namespace VARO {

class Directory;

// Saves the body as one named file of a target folder, replacing one of that name, on
// its first tick. The name must be a single component.
class SavingFileSaver : public FileSaver
{
public:
    SavingFileSaver(const String& fileName, Directory* target, const Path& body);

    void Update() override;

private:
    bool Save();

    Path source;
    String fileName;
    RefPointer<Directory> target;
};

} // namespace VARO
