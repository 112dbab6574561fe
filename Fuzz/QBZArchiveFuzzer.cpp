// A QBZ file opened the way the application opens one: the file as a zip archive, its
// member "IMAGE100.QBZML" (or, when the archive cannot be opened, the file itself) read by
// the format-trying loader. Whatever the bytes, the read ends with a result that its
// records explain, and no member is held in memory after it.

#include "Base/String.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderError.h"
#include "Connectivity/StorageScene2.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipFileHeader.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzModelChecks.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(QBZArchiveFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("model.qbz", data, size))
        return;
    Path path = folder.PathTo("model.qbz");
    // As the application does: a damaged archive leaves the path at the file itself.
    path.Append(String("IMAGE100.QBZML"));

    ZipFileHeader::ResetPeakBlockBytes();
    const u64 heldBefore = ZipFileHeader::GetPeakBlockBytes();
    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(nullptr);
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    const bool result = loader->Load(path, *tree, ModelLoader::LoadSkipJoints);

    Fuzz::FuzzModelChecks::CheckRecords(*loader);
    Fuzz::Check(result == loader->GetErrors().IsEmpty(), "a read fails exactly when it says why");
    Fuzz::Check(ZipFileHeader::GetPeakBlockBytes() == heldBefore, "the member is read without a second copy");
}
