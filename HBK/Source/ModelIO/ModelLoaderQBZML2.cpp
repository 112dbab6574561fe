/*
 * Reads version 2 text into the old stored tree in one pass. ReadStorageScene empties the scene
 * and the errors, lets a Context parse the text, and checks the flexible elements only after
 * TakeOverRead has succeeded. For each part element the Context either records one error and drops
 * the part, or places it, links it to its flex and assembly records and adds it to the current
 * group.
 */
#include "ModelIO/ModelLoaderQBZML2.h"

#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/QBZMLDocumentReader.h"

namespace VARO {

namespace {

using Old = StorageScene;

} // namespace

// The state of one read.
class ModelLoaderQBZML2::Context final : public QBZMLDocumentReader
{
public:
    Context(StorageScene& target, u32 loadOptions)
        : QBZMLDocumentReader(target, loadOptions, Version{2, 0, 0, 0})
    {
    }

private:
    void ReadPart(const char** attributes) override;
};

void ModelLoaderQBZML2::Context::ReadPart(const char** attributes)
{
    RefPointer<Old::Part> part = Make<Old::Part>();
    PartAttributes read;
    // A reference ID is read but not used: version 2 refers to no part.
    ReadPartAttributes(attributes, *part, read);

    using PartError = ModelLoader::PartError;
    // One error is recorded per part: a wrong material count takes the place of a link problem
    // found first.
    u32 problem = FindLinkProblem(read);
    if (part->materials.GetSize() != 1)
        problem = PartError::notOneMaterial;
    if (problem != Absent)
    {
        // The dropped part's children reach the group, which skips them.
        Record(new PartError(nullptr, problem));
        return;
    }

    part->transformation = read.placement.ToMatrix();
    if (read.flexRefID != Absent)
        AttachToFlex(*part, read.flexRefID, read.controlPoint);
    if (read.assemblyID != 0)
        AttachToAssembly(*part, read.assemblyRefID, read.assemblyID);
    CurrentGroup().parts.Append(part);
    ReadPartChildren(*part);
}

ModelLoaderQBZML2::ModelLoaderQBZML2() = default;

ModelLoaderQBZML2::~ModelLoaderQBZML2() = default;

bool ModelLoaderQBZML2::ReadStorageScene(const AString& text, StorageScene& scene, u32 options)
{
    scene.Clear();
    ResetErrors();
    Context context(scene, options);
    const bool parsed = context.Parse(text);
    // Set before the early return below, so the answer also holds for a read that fails.
    rootMatched = context.IsRootMatched();
    if (!TakeOverRead(context, parsed))
        return false;
    return CheckFlexibleElements(context);
}

} // namespace VARO
