/*
 * Runs each brick of a stored tree through the database by way of a detached copy. CopyToView
 * builds the copy, the database checks and may alter it, and ValidateBrick carries the outcome
 * back into the tree only when the result is Valid. ValidateBricks repeats this for a whole scene,
 * tracing and counting the failures.
 */
#include "ModelIO/StoredModelValidator.h"

#include "Base/TraceHook.h"

namespace VARO {

u32 StoredModelValidator::ValidateBricks(const BrickDatabase& database, StorageScene2& scene)
{
    u32 failures = 0;
    for (const RefPointer<StorageScene2::Brick>& brick : scene.bricks)
    {
        const BrickDatabase::BrickValidation result = ValidateBrick(database, *brick);
        if (result == BrickDatabase::BrickValidation::Valid)
            continue;
        ++failures;
        String line("BrickDatabase: Brick ");
        line.Append(brick->designID);
        line += " does not match the database: ";
        line += BrickDatabase::GetValidationText(result);
        line += ".";
        Trace(line);
    }
    return failures;
}

BrickDatabase::BrickValidation StoredModelValidator::ValidateBrick(const BrickDatabase& database,
                                                                   StorageScene2::Brick& brick)
{
    // A null part fails the whole brick here, since CopyToView would leave it out without a word
    // and the brick could then pass without it.
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        if (!part)
            return BrickDatabase::BrickValidation::UnknownPart;
    }
    StoredModelView::Brick view = CopyToView(brick);
    const BrickDatabase::BrickValidation result = database.ValidateBrick(view);
    if (result != BrickDatabase::BrickValidation::Valid)
        return result;

    brick.designID = view.designID;
    // The new list is built apart from brick.parts, because storedIndex still refers to the old
    // order until the loop ends. The result follows the view's order: entries with storedIndex 2
    // and then 0 give old part 2 followed by old part 0, and a part the view doesn't list is
    // dropped. Bones are not written back.
    BasicArray<RefPointer<StorageScene2::Part>> parts;
    parts.Reserve(view.parts.GetSize());
    for (StoredModelView::Part& validated : view.parts)
    {
        RefPointer<StorageScene2::Part> part = brick.parts[validated.storedIndex];
        part->designID = validated.designID;
        part->materials = std::move(validated.materials);
        part->decorations = std::move(validated.decorations);
        parts.Append(part);
    }
    brick.parts = std::move(parts);
    return result;
}

StoredModelView::Brick StoredModelValidator::CopyToView(const StorageScene2::Brick& brick)
{
    StoredModelView::Brick view;
    view.designID = brick.designID;
    view.parts.Reserve(brick.parts.GetSize());
    for (u32 index = 0; index < brick.parts.GetSize(); ++index)
    {
        if (!brick.parts[index])
            continue;
        const StorageScene2::Part& part = *brick.parts[index];
        StoredModelView::Part copy;
        copy.designID = part.designID;
        copy.materials = part.materials;
        copy.decorations = part.decorations;
        // The index counts skipped null entries too, so it stays a position in brick.parts and not
        // in the view.
        copy.storedIndex = index;
        // A missing bone still adds a matrix, which keeps the transformations aligned with the
        // bone indices.
        for (const RefPointer<StorageScene2::Bone>& bone : part.bones)
            copy.boneTransforms.Append(bone ? bone->transformation : Matrix3D());
        view.parts.Append(copy);
    }
    return view;
}

} // namespace VARO
