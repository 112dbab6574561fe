#include "Connectivity/ModelIO/ModelLoaderQBZML2.h"

#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Connectivity/ModelIO/QBZML3DocumentReader.h"

namespace VARO {

namespace {

using Old = StorageScene;

} // namespace

// The state of one read.
class ModelLoaderQBZML2::Context final : public QBZML3DocumentReader
{
public:
    Context(StorageScene& target, u32 loadOptions)
        : QBZML3DocumentReader(target, loadOptions, Version{2, 0, 0, 0})
    {
    }

    // Every flexible element has a part for each control point up to its highest, all in
    // the assembly of the first or all in none.
    bool CheckFlexibleElements() const;

private:
    void ReadPart(const char** attributes) override;
    void AttachToFlex(Old::Part& part, u32 flexRefID, u32 controlPoint);
    void AttachToAssembly(Old::Part& part, u32 assemblyRefID, u32 assemblyID);

    BasicMap<u32, Old::Assembly*> assemblies;
    BasicMap<u32, Old::Flex*> flexes;
    BasicArray<Old::Flex*> newFlexes;
};

bool ModelLoaderQBZML2::Context::CheckFlexibleElements() const
{
    for (const Old::Flex* flex : newFlexes)
    {
        if (flex->parts.IsEmpty())
            continue;
        const Old::Part* first = flex->parts[0];
        if (first == nullptr)
            return false;
        for (const Old::Part* part : flex->parts)
        {
            if (part == nullptr || part->assembly.Get() != first->assembly.Get())
                return false;
        }
    }
    return true;
}

void ModelLoaderQBZML2::Context::ReadPart(const char** attributes)
{
    RefPointer<Old::Part> part(new Old::Part());
    PartAttributes read;
    // A reference ID is read but not used: version 2 refers to no part.
    ReadPartAttributes(attributes, *part, read);

    using PartError = ModelLoader::PartError;
    u32 problem = Absent;
    if (part->materials.GetSize() != 1)
        problem = PartError::notOneMaterial;
    else if ((read.assemblyRefID != Absent) != (read.assemblyID != 0))
        problem = PartError::assembly;
    else if ((read.flexRefID != Absent) != (read.controlPoint != Absent))
        problem = PartError::flex;
    // The control-point list grows to the number plus one entries.
    else if (read.controlPoint != Absent &&
             read.controlPoint >= ModelLoaderStorageScene::MaximumControlPointCount)
        problem = PartError::flex;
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

// A later part of the same control point takes its place over.
void ModelLoaderQBZML2::Context::AttachToFlex(Old::Part& part, u32 flexRefID, u32 controlPoint)
{
    Old::Flex* const* found = flexes.Lookup(flexRefID);
    if (found != nullptr)
        part.flex = *found;
    else
    {
        part.flex = new Old::Flex(part.designID);
        newFlexes.Append(part.flex.Get());
        flexes[flexRefID] = part.flex.Get();
    }
    BasicArray<Old::Part*>& controlPoints = part.flex->parts;
    if (controlPoints.GetSize() <= controlPoint)
        controlPoints.Resize(controlPoint + 1, nullptr);
    controlPoints[controlPoint] = &part;
}

// An assembly keeps the design number its first part gave it.
void ModelLoaderQBZML2::Context::AttachToAssembly(Old::Part& part, u32 assemblyRefID, u32 assemblyID)
{
    Old::Assembly* const* found = assemblies.Lookup(assemblyRefID);
    if (found != nullptr)
        part.assembly = *found;
    else
    {
        part.assembly = new Old::Assembly(assemblyID);
        assemblies[assemblyRefID] = part.assembly.Get();
    }
    part.assembly->parts.Append(&part);
}

ModelLoaderQBZML2::ModelLoaderQBZML2() = default;

ModelLoaderQBZML2::~ModelLoaderQBZML2() = default;

bool ModelLoaderQBZML2::ReadStorageScene(const AString& text, StorageScene& scene, u32 options)
{
    scene.Clear();
    ResetErrors();
    Context context(scene, options);
    const bool parsed = context.Parse(text);
    rootMatched = context.IsRootMatched();
    for (const RefPointer<Error>& record : context.GetRecords())
        RecordError(record.Get());
    if (!parsed)
    {
        RecordError(new ParserError());
        return false;
    }
    if (GetErrorFlags() != 0)
        return false;
    if (!context.IsRootFound())
    {
        RecordError(new ContentError(ContentError::missingQBZMLTag));
        return false;
    }
    // A read that fails says why, so that the caller does not take the model for empty.
    if (!context.CheckFlexibleElements())
    {
        RecordError(new PartError(nullptr, PartError::flex));
        return false;
    }
    return true;
}

} // namespace VARO
