// "update.xml" of a brick-database patch from a file of the memory volume, read the way
// the patch saver reads it.

#include "KIVLib/Web/BrickUpdateLoaderXML.h"
#include "Storage/File.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(BrickUpdateLoaderXMLFuzzer)
{
    Fuzz::InitializeProgram();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("update.xml", data, size))
        return;
    const RefPointer<File> file = folder.PathTo("update.xml").OpenFile(ModeRead, false);
    if (!file)
        return;
    Version version{0, 0, 0, 0};
    BasicArray<String> add;
    BasicArray<String> overwrite;
    BasicArray<String> remove;
    BrickUpdateLoaderXML().Load(file.Get(), version, add, overwrite, remove);
}
