#pragma once

#include "KIVLib/Web/ArchiveFileDownloader.h"

namespace VARO {

// Downloads one brick-database patch and merges it as its "update.xml" prescribes.
class BricksPatchDownloader : public ArchiveFileDownloader
{
public:
    explicit BricksPatchDownloader(Directory* target);

protected:
    RefPointer<FileSaver> CreateSaver() override;
};

} // namespace VARO
