/*
 * Turns the text of one model file into a storage scene and, given a database, validates the
 * scene's bricks against it. The text must be in place before Run.
 */
#include "KIVLib/Application/LoadModuleOperation.h"

#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/StoredModelValidator.h"

namespace VARO {

namespace {

constexpr u32 kModuleLoadOptions = 1;

} // namespace

LoadModuleOperation::LoadModuleOperation(const String& fullPath, BrickDatabase* database)
    : name(fullPath), brickDatabase(database)
{
}

bool LoadModuleOperation::Run()
{
    const RefPointer<ModelLoaderAbstract> reader = Make<ModelLoaderAbstract>(brickDatabase);
    scene = Make<StorageScene2>();
    // Read errors that EvaluateLoaderErrors accepts still count as success. After a refusal the
    // scene stays set, so parsed tells the outcome.
    if (!reader->Read(text, *scene, kModuleLoadOptions) &&
        !KIVUtilities::Get()->EvaluateLoaderErrors(reader.Get(), scene.Get()))
    {
        parsed = false;
        return false;
    }
    if (brickDatabase)
        StoredModelValidator::ValidateBricks(*brickDatabase, *scene);
    parsed = true;
    return true;
}

} // namespace VARO
