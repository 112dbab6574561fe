// A brick database with one assembly file, loaded as the program loads it at start-up
// (through the version 5 model reader), then a model checked against that database.
// The input holds the assembly file, a line "--", and the model file.

#include "Base/AString.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "ModelIO/StoredModelValidator.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace VARO;

namespace {

// The newlines on both sides belong to the separator, so neither half keeps them. Only the first
// match splits the input; a later "--" line stays in the model text.
constexpr std::string_view Separator = "\n--\n";

// Designs 1 (no decoration faces), 3 (three faces, alias 30) and 5 (two faces).
bool WritePrimitives(Fuzz::FuzzMemoryFolder& folder)
{
    // Each text goes with the name at the same index in the array below, and the loop bound of 3
    // has to grow with both arrays.
    const char* const texts[] = {
        "<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation designname=\"One\"/></Annotations></VAROPrimitive>",
        ("<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation designname=\"Three\" aliases=\"30\"/>"
         "</Annotations><Decoration faces=\"3\"/></VAROPrimitive>"),
        "<VAROPrimitive versionMajor=\"1\"><Decoration faces=\"2\"/></VAROPrimitive>"};
    const char* const names[] = {"Primitives/1.xml", "Primitives/3.xml", "Primitives/5.xml"};
    for (u32 i = 0; i < 3; ++i)
    {
        if (!folder.WriteFile(names[i], texts[i], std::strlen(texts[i])))
            return false;
    }
    return true;
}

// Walks from each listed design to its record, parts and primitives, so a reference that the
// assembly file left dangling shows here instead of in a later lookup.
void CheckRecords(const BrickDatabase& database)
{
    BasicArray<u32> designIDs;
    database.GetDesignIDs(designIDs);
    for (u32 designID : designIDs)
    {
        const BrickDatabase::Brick* record = database.GetBrick(designID);
        Fuzz::Check(record != nullptr && !record->parts.IsEmpty(), "every record has parts");
        for (const BrickDatabase::Part& part : record->parts)
        {
            Fuzz::Check(database.GetPrimitive(part.designID) != nullptr, "every part has a primitive");
            Fuzz::Check(!part.boneTransforms.IsEmpty(), "every part has a first transformation");
        }
        for (const BrickDatabase::AssemblyPartMapping& mapping : record->assemblyPartMappings)
            Fuzz::Check(BrickDatabase::IsMappingInside(mapping, record->parts.GetSize()),
                        "a stored part map names parts of its assembly");
    }
}

// Validation may rewrite bricks in place but may not add or drop any, so the count taken
// beforehand bounds the failures and must still match afterwards.
void CheckValidatedModel(const BrickDatabase& database, StorageScene2& scene)
{
    const u32 bricksBefore = scene.bricks.GetSize();
    const u32 failures = StoredModelValidator::ValidateBricks(database, scene);
    Fuzz::Check(failures <= bricksBefore && scene.bricks.GetSize() == bricksBefore, "validation keeps every brick");
    for (const RefPointer<StorageScene2::Brick>& brick : scene.bricks)
    {
        const BrickDatabase::Brick* record = database.GetBrick(brick->designID);
        // A brick whose design the database doesn't know still stays in the scene; only its parts
        // go unchecked.
        if (record == nullptr)
            continue;
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
            Fuzz::Check(part && part->brick == brick.Get(), "a part stays with its brick");
    }
    // A second pass over bricks already in the database's form must be just as safe.
    Fuzz::Check(StoredModelValidator::ValidateBricks(database, scene) <= bricksBefore, "validation keeps every brick");
}

} // namespace

KIVMAKER_FUZZ_TARGET(AssemblyLoaderFuzzer)
{
    // A view over the fuzzer's bytes, not a copy; the assembly half is a view too, while the model
    // half is copied into its own string.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find(Separator);
    const std::string_view assembly = input.substr(0, end);
    // Without a separator the whole input is the assembly file and the model is empty. The test
    // for npos is needed because npos + 4 wraps round to 3, which would pass the assembly text
    // from its fourth byte on as a model.
    const std::string model(end == std::string_view::npos ? std::string_view() : input.substr(end + Separator.size()));

    Fuzz::FuzzMemoryFolder folder;
    // The files have to be in the folder before Load, which reads them from there.
    if (!WritePrimitives(folder) || !folder.WriteFile("Assemblies/9000.qbzml", assembly.data(), assembly.size()))
        return;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    Fuzz::Check(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()),
                "a database with a Primitives folder loads");
    CheckRecords(*database);

    if (model.empty())
        return;
    RefPointer<StorageScene2> scene = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    // The outcome of the read isn't looked at: whatever bricks the reader has put into the scene
    // go to the validator, even after a broken model text.
    loader->Read(AString(model.data(), static_cast<u32>(model.size())), *scene, 0);
    CheckValidatedModel(*database, *scene);
}
