#pragma once

#include "KIVLib/Web/FileDownloader.h"

namespace VARO {

class Directory;

// Saves each downloaded body as a file of the target folder, under the download's name.
class SavingFileDownloader : public FileDownloader
{
public:
    explicit SavingFileDownloader(Directory* target);
    ~SavingFileDownloader() override;

    const String& GetSavedName() const { return savedName; }

protected:
    RefPointer<FileSaver> CreateSaver() override;

private:
    RefPointer<Directory> target;
    String savedName;
};

} // namespace VARO
