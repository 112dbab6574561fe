// A brick mesh (".g"), read as the brick database reads one, with and without
// round edges; what reads must write and read back to the same file.

#include "Base/AString.h"
#include "BrickDatabase/BrickGeometry.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

AString WriteToFile(Directory* folder, const char* name, BrickGeometry& geometry)
{
    RefPointer<File> file = folder->OpenFile(String(name), ModeRead | ModeWrite, true, nullptr);
    Fuzz::Check(file && file->SetSize(0), "a memory file opens for writing");
    Fuzz::Check(geometry.Write(file.Get()), "a geometry that was read writes");
    AString bytes;
    Fuzz::Check(file->Seek(0) && ReadFileToAString(file.Get(), bytes), "a written geometry reads as bytes");
    return bytes;
}

void ReadAndWriteBack(Directory* folder, bool roundEdges)
{
    BrickGeometry::SetLoadRoundEdges(roundEdges);
    RefPointer<File> file = folder->OpenFile(String("3001.g"), ModeRead, false, nullptr);
    Fuzz::Check(static_cast<bool>(file), "the input file opens");
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    if (!geometry->Read(file.Get()))
        return;
    const AString written = WriteToFile(folder, "written.g", *geometry);

    // Read under the same switch: with round edges on, a mesh without them is refused.
    RefPointer<File> writtenFile = folder->OpenFile(String("written.g"), ModeRead, false, nullptr);
    RefPointer<BrickGeometry> again = Make<BrickGeometry>();
    Fuzz::Check(again->Read(writtenFile.Get()), "a written geometry reads back");
    Fuzz::Check(again->GetFlags() == geometry->GetFlags(), "a written geometry reads back with its blocks");
    const AString rewritten = WriteToFile(folder, "rewritten.g", *again);
    Fuzz::Check(rewritten == written, "a written geometry reads back to the same file");
}

} // namespace

KIVMAKER_FUZZ_TARGET(BrickGeometryFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("3001.g", data, size))
        return;
    ReadAndWriteBack(folder.Get(), true);
    ReadAndWriteBack(folder.Get(), false);
}
