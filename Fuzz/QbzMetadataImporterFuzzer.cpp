// A model file handed to the metadata program: as a QBZ container when the bytes open as
// one, else as a plain QBZML file. Whatever the bytes, the import ends with an answer, and
// what it gathers keeps its promises.

#include "Base/String.h"
#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzMetadataImporter.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(QbzMetadataImporterFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("model.qbz", data, size))
        return;
    QbzMetadata metadata;
    if (!QbzMetadataImporter::Import(folder.PathTo("model.qbz"), metadata))
        return;
    Fuzz::Check(metadata.version == String("5") || metadata.version == String("4"), "the version is the reader's");
    Fuzz::Check(metadata.listOfBricks.GetSize() <= metadata.numberOfBricks, "no more designs than bricks");
    for (u32 i = 1; i < metadata.listOfBricks.GetSize(); ++i)
        Fuzz::Check(!(metadata.listOfBricks[i] == metadata.listOfBricks[i - 1]), "each design once");
    const AString json = metadata.ToJSON();
    Fuzz::Check(json.GetLength() > 0 && json.GetData()[0] == '{', "the metadata prints as an object");
}
