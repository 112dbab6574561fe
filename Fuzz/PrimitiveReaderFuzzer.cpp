// One primitive file ("VAROPrimitive" XML), read into a primitive as the brick
// database's loading operation reads it.

#include "Base/AString.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

// Stores the input as a file in a memory folder, reads it back as text and parses it into a
// primitive. A refusal must carry a reason; an accepted primitive gets its feature lookups filled
// before its bones are checked.
KIVMAKER_FUZZ_TARGET(PrimitiveReaderFuzzer)
{
    // A static initializer runs once, so the tables are set up before the first parse and not
    // again for later inputs. The value itself has no use.
    static const bool tablesReady = [] {
        ConnectionFieldPlanar::InitializeCompatibilityTable();
        ConnectionFieldAxle::InitializeCompatibilityTable();
        return true;
    }();
    (void)tablesReady;

    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("3001.xml", data, size))
        return;
    RefPointer<File> file = folder.Get()->OpenFile(String("3001.xml"), ModeRead, false, nullptr);
    AString text;
    if (!file || !ReadFileToAString(file.Get(), text))
        return;

    RefPointer<Primitive> primitive = Make<Primitive>(nullptr, 3001);
    PrimitiveReader reader(primitive.Get());
    if (!reader.Parse(text))
    {
        Fuzz::Check(reader.GetFailureReason()[0] != '\0', "a refused primitive says why");
        return;
    }
    primitive->FillFeatureLookups();
    Fuzz::Check(primitive->GetBoneCount() >= 1, "a primitive has a bone");
    // With three bones the list may hold three transformations or none; two would fail.
    Fuzz::Check(primitive->GetBoneInverseTransformations().IsEmpty() ||
                    primitive->GetBoneInverseTransformations().GetSize() == primitive->GetBoneCount(),
                "a primitive has one inverse transformation per bone or none");
}
