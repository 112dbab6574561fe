// "BrickVersion.xml" from a file of the memory volume, read the way the new-content check
// reads it. The first four bytes give the installed version's parts.

#include "KIVLib/Web/BrickVersionLoaderXML.h"
#include "Storage/File.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(BrickVersionLoaderXMLFuzzer)
{
    Fuzz::InitializeProgram();
    if (size < 4)
        return;
    const Version installed{data[0], data[1], data[2], data[3]};
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("BrickVersion.xml", data + 4, size - 4))
        return;
    const RefPointer<File> file = folder.PathTo("BrickVersion.xml").OpenFile(ModeRead, false);
    if (!file)
        return;
    BasicMap<Version, String, Less<Version>> files;
    bool fullUpdate = false;
    if (!BrickVersionLoaderXML().Load(file.Get(), files, fullUpdate, installed))
        return;
    for (const auto& entry : files)
        Fuzz::Check(entry.first > installed, "only sets newer than the installed one are listed");
}
