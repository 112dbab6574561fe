#pragma once

#include "KIVLib/Web/ArchiveFileSaver.h"
#include "KIVLib/Web/FileDownloader.h"

namespace VARO {

class Directory;

// Downloads one zip archive and merges it into the target folder. Serves one download:
// the target is let go when the merge ends, and the body with it.
class ArchiveFileDownloader : public FileDownloader
{
public:
    explicit ArchiveFileDownloader(Directory* target);
    ~ArchiveFileDownloader() override;

    // For archives expected smaller than the defaults.
    void SetArchiveLimits(const ArchiveFileSaver::Limits& limits) { archiveLimits = limits; }
    Directory* GetTarget() const { return target.Get(); }

    void Abort() override;
    void OnSaveFailed() override;
    void OnSaveFinished(u32 result) override;

protected:
    RefPointer<FileSaver> CreateSaver() override;
    const ArchiveFileSaver::Limits& GetArchiveLimits() const { return archiveLimits; }

private:
    RefPointer<Directory> target;
    ArchiveFileSaver::Limits archiveLimits = ArchiveFileSaver::DefaultLimits;
};

} // namespace VARO
