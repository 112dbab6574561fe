/*
 * Copies a downloaded body into the target folder under a given name, in a single Update. Save
 * does the work and returns success or failure, which Update turns into reports.
 */
#include "KIVLib/Web/SavingFileSaver.h"

#include "KIVLib/Web/ArchiveFileSaver.h"
#include "Storage/Directory.h"

namespace VARO {

SavingFileSaver::SavingFileSaver(const String& name, Directory* targetDirectory, const Path& body)
    : source(body), fileName(name), target(targetDirectory)
{
}

bool SavingFileSaver::Save()
{
    // The name is checked before it is joined to the folder, since one with several path
    // components could land elsewhere. A null folder or a missing body fails here too, before
    // anything is written.
    if (!target || !source.FileExists() || !Directory::IsSafeComponentName(fileName))
        return false;
    return ArchiveFileSaver::SaveFile(source.GetDirectory().Get(), BasicArray<String>{source.GetName()},
                                      target.Get(), BasicArray<String>{fileName}, ArchiveFileSaver::NoLimit);
}

void SavingFileSaver::Update()
{
    if (!Save())
    {
        Leave();
        return ReportFailed();
    }
    // The whole copy counts as one unit, so progress jumps straight to 1 of 1. Leave comes before
    // the final report here, as it does on the failure path.
    ReportProgress(1, 1);
    Leave();
    ReportFinished(1);
}

} // namespace VARO
