/*
 * Builds the old stored tree from version 4 text while the parser's events arrive. The Context
 * adds cameras, building instructions, item numbers and design corrections to the shared reader.
 * References are looked up in maps filled earlier in the same pass, so cameras must come before
 * the scene and steps that name them, parts before their PartRef elements, and the brick set
 * version before the parts it corrects. Nested steps are followed by stepStack, whose last entry
 * receives the children until its end event. ReadStorageScene checks the flexible elements only
 * after TakeOverRead has succeeded.
 */
#include "ModelIO/ModelLoaderQBZML4.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Base/Pair.h"
#include "Base/TextEncoding.h"
#include "Base/Version.h"
#include "BrickDatabase/AxisAngleTransformation.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/QBZMLDocumentReader.h"

namespace VARO {

namespace {

using Old = StorageScene;
using New = StorageScene2;

// Parts of these designs were placed 0.8 further along their own x axis by brick sets
// before the version given.
struct PlacementFix
{
    u32 designID;
    // The first version that needs no shift: with 38.3 here, a file of 38.2 is corrected and one
    // of 38.3 is not.
    Version before;
};

constexpr PlacementFix PlacementFixes[] = {
    {30363, {38, 0, 0, 0}},
    {30499, {38, 0, 0, 0}},
    {2460, {38, 3, 0, 0}},
    {3788, {39, 0, 0, 0}},
};

struct DesignFix
{
    u32 outdated;
    u32 current;
};

constexpr DesignFix DesignFixes[] = {
    {46212, 2454},
    {71842, 22667},
};

} // namespace

// The state of one read: the grammar all versions share, with the cameras, building
// instructions, item numbers and brick set corrections of this version.
class ModelLoaderQBZML4::Context final : public QBZMLDocumentReader
{
public:
    Context(StorageScene& target, u32 loadOptions)
        : QBZMLDocumentReader(target, loadOptions, Version{4, 0, 0, 0})
    {
    }

private:
    bool ReadDocumentChild(const char* name, const char** attributes) override;
    void ReadSceneAttributes(const char** attributes) override;
    void ReadMetaEntryAttributes(const char* entryName, const char** attributes) override;
    void ReadPart(const char** attributes) override;

    void OnCamerasChildStart(const char* name, const char** attributes);
    void OnBuildingInstructionsChildStart(const char* name, const char** attributes);
    void OnBuildingInstructionChildStart(const char* name, const char** attributes);
    void OnStepChildStart(const char* name, const char** attributes);
    void OnStepEnd(const char* name);

    void ReadCamera(const char** attributes);
    void ReadStep(const char** attributes, BasicArray<RefPointer<Old::BIStep>>& steps);
    // False for a step past the nesting or step bound: the instruction is read no further.
    bool AdmitStep();
    void ReadPartRef(const char** attributes);
    // The camera a "cameraRefID" names, or null (recorded unless the options say not to).
    StorageScene2::Camera* FindInstructionCamera(const char* value);
    void ApplyHotFixes(StorageScene::Part& part) const;

    // The major number stays 0 when the document gives no brick set version, and that turns the
    // corrections off.
    Version brickSetVersion{0, 0, 0, 0};
    // The open steps, outermost first. The pointers stay valid because each step is already held
    // by the list it was appended to.
    BasicDeque<Old::BIStep*> stepStack;
    // How many more steps the current instruction may hold, nested ones included.
    u64 stepsLeft = 0;
    // Set at the first step past a bound, so that an instruction records one such error however
    // many steps follow.
    bool instructionRefused = false;
    // This map and the next go from reference ID to records that the scene holds. They contain
    // only what was read so far, so a reference to something later in the document is not found.
    BasicMap<u32, New::Camera*> cameras;
    BasicMap<u32, Old::Part*> parts;
};

// Takes the two kinds of document children that this version adds by pushing handlers for them;
// false tells the caller that the element is not handled here.
bool ModelLoaderQBZML4::Context::ReadDocumentChild(const char* name, const char**)
{
    if (Is(name, "Cameras"))
        PushHandlers(&Context::OnCamerasChildStart, &Context::OnElementEnd, "Cameras");
    else if (Is(name, "BuildingInstructions"))
        PushHandlers(&Context::OnBuildingInstructionsChildStart, &Context::OnElementEnd, "BuildingInstructions");
    else
        return false;
    return true;
}

// The brick set the file was built with decides which corrections apply.
void ModelLoaderQBZML4::Context::ReadMetaEntryAttributes(const char* entryName, const char** attributes)
{
    if (!Is(entryName, "BrickSet"))
        return;
    // Attributes come as name, value, name, value, closed by a null name, hence the step of 2.
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "version"))
        {
            u32 position = 0;
            FromString(brickSetVersion, String(attribute[1]), position);
        }
    }
}

void ModelLoaderQBZML4::Context::OnCamerasChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Camera"))
        ReadCamera(attributes);
    else
        SkipChildren();
}

void ModelLoaderQBZML4::Context::ReadCamera(const char** attributes)
{
    RefPointer<New::Camera> camera = Make<New::Camera>();
    u32 refID = Absent;
    AxisAngleTransformation placement;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        const char* value = attribute[1];
        if (Is(name, "name"))
            camera->name = ReadText(value);
        else if (Is(name, "refID"))
            refID = ReadNumber(value);
        else if (Is(name, "distance"))
            ReadFloat(value, camera->distance);
        else if (Is(name, "fieldOfView"))
            ReadFloat(value, camera->fieldOfView);
        else if (Is(name, "orthographic"))
            camera->orthographic = Is(value, "true");
        else
            ReadTransformation(placement, name, value);
    }
    // Nothing could refer to a camera without an ID, so it is recorded as an error and left out of
    // the scene, and the read goes on.
    if (refID == Absent)
    {
        Record(new ModelLoader::CameraError(ModelLoader::CameraError::missingRefID));
        return;
    }
    camera->transformation = placement.ToMatrix();
    // When an ID is repeated the map points to the later camera, while the scene keeps both.
    cameras[refID] = camera.Get();
    GetScene().cameras.Append(camera);
}

// The camera is looked up at once and must have been read by now. An unknown ID is recorded and
// leaves the scene's camera as it was.
void ModelLoaderQBZML4::Context::ReadSceneAttributes(const char** attributes)
{
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (!Is(attribute[0], "cameraRefID"))
            continue;
        New::Camera* const* found = cameras.Lookup(ReadNumber(attribute[1]));
        if (found != nullptr)
            GetScene().camera = *found;
        else
            Record(new ModelLoader::CameraError(ModelLoader::CameraError::nonExistingCamera));
    }
}

void ModelLoaderQBZML4::Context::ReadPart(const char** attributes)
{
    RefPointer<Old::Part> part = Make<Old::Part>();
    PartAttributes read;
    ReadPartAttributes(attributes, *part, read);
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "itemNos"))
            part->itemNos = String(attribute[1]);
    }

    using PartError = ModelLoader::PartError;
    // One error is recorded per part, and later tests override earlier ones: a missing reference
    // ID wins over a wrong material count, which wins over a link problem.
    u32 problem = FindLinkProblem(read);
    if (part->materials.GetSize() != 1)
        problem = PartError::notOneMaterial;
    if (read.refID == Absent)
        problem = PartError::missingRefID;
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
    // Comes after the transformation is set, because a placement fix is multiplied onto it.
    ApplyHotFixes(*part);
    parts[read.refID] = part.Get();
    CurrentGroup().parts.Append(part);
    ReadPartChildren(*part);
}

// Only files that name the brick set they were built with are corrected.
void ModelLoaderQBZML4::Context::ApplyHotFixes(StorageScene::Part& part) const
{
    if (brickSetVersion.major == 0)
        return;
    // Designs are renumbered first, so the placement table below is matched against the current
    // number.
    for (const DesignFix& fix : DesignFixes)
    {
        if (part.designID == fix.outdated)
            part.designID = fix.current;
    }
    for (const PlacementFix& fix : PlacementFixes)
    {
        if (part.designID == fix.designID && brickSetVersion < fix.before)
        {
            // Multiplied on the right, the shift acts in the part's own frame: a part turned by 90
            // degrees about y moves along the model's z axis, not its x axis.
            Matrix3D shift;
            shift.SetTranslationMatrix(Vector3(-0.8f, 0.0f, 0.0f));
            part.transformation *= shift;
        }
    }
}

void ModelLoaderQBZML4::Context::OnBuildingInstructionsChildStart(const char* name, const char** attributes)
{
    if (!Is(name, "BuildingInstruction"))
    {
        SkipChildren();
        return;
    }
    Old::BI instruction;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "name"))
            instruction.name = ReadText(attribute[1]);
        else if (Is(attribute[0], "cameraRefID"))
            instruction.camera = FindInstructionCamera(attribute[1]);
    }
    GetScene().buildingInstructions.Append(instruction);
    // The bound grows with the number of parts read, so a large model may have long instructions.
    // The cast widens the product to 64 bits before it could overflow.
    stepsLeft = StepAllowance + static_cast<u64>(MaximumStepsPerPart) * parts.GetSize();
    instructionRefused = false;
    PushHandlers(&Context::OnBuildingInstructionChildStart, &Context::OnElementEnd, "BuildingInstruction");
}

void ModelLoaderQBZML4::Context::OnBuildingInstructionChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Step"))
        ReadStep(attributes, GetScene().buildingInstructions.GetLast().steps);
    else
        SkipChildren();
}

void ModelLoaderQBZML4::Context::OnStepChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Step"))
        ReadStep(attributes, stepStack.GetLast()->steps);
    else if (Is(name, "PartRef"))
        ReadPartRef(attributes);
    else
        SkipChildren();
}

// Charges one step to the instruction or refuses the instruction. The stack holds the ancestors of
// the step asked for, so a step is refused when MaximumNestingDepth of them are already open.
bool ModelLoaderQBZML4::Context::AdmitStep()
{
    if (instructionRefused)
        return false;
    // A fault of the instruction costs the instruction, not the model: it is a BIError.
    if (stepStack.GetSize() >= MaximumNestingDepth)
        Record(new ModelLoader::BIError(ModelLoader::BIError::nestingTooDeep));
    else if (stepsLeft == 0)
        Record(new ModelLoader::BIError(ModelLoader::BIError::tooManySteps));
    else
    {
        --stepsLeft;
        return true;
    }
    instructionRefused = true;
    return false;
}

void ModelLoaderQBZML4::Context::ReadStep(const char** attributes, BasicArray<RefPointer<StorageScene::BIStep>>& steps)
{
    if (!AdmitStep())
    {
        // A refused step is not put on the stack, so its children must be skipped; they would
        // otherwise be added to the step around it.
        SkipChildren();
        return;
    }
    RefPointer<Old::BIStep> step = Make<Old::BIStep>();
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        const char* value = attribute[1];
        if (Is(name, "name"))
            step->name = ReadText(value);
        else if (Is(name, "cameraRefID"))
            step->camera = FindInstructionCamera(value);
        else if (Is(name, "exploded"))
            step->exploded = true;
        else if (Is(name, "ax"))
            ReadFloat(value, step->explodeDirection.x);
        else if (Is(name, "ay"))
            ReadFloat(value, step->explodeDirection.y);
        else if (Is(name, "az"))
            ReadFloat(value, step->explodeDirection.z);
    }
    // The step joins its parent's list before its children are read, so it stays in the tree with
    // what it has if a later step is refused. The stack entry must be there before child events
    // arrive, as OnStepChildStart adds to the last one.
    steps.Append(step);
    stepStack.Append(step.Get());
    PushHandlers(&Context::OnStepChildStart, &Context::OnStepEnd, "Step");
}

// Undoes what ReadStep set up: the stack entry and the handler pair go together, so that the next
// child event reaches the step around this one.
void ModelLoaderQBZML4::Context::OnStepEnd(const char* name)
{
    if (!Is(name, "Step"))
        return;
    if (!stepStack.IsEmpty())
        stepStack.RemoveLast();
    PopHandlers();
}

void ModelLoaderQBZML4::Context::ReadPartRef(const char** attributes)
{
    u32 partRefID = Absent;
    bool exploded = false;
    AxisAngleTransformation placement;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        if (Is(name, "partRefID"))
            partRefID = ReadNumber(attribute[1]);
        else if (Is(name, "exploded"))
            exploded = true;
        else
            ReadTransformation(placement, name, attribute[1]);
    }
    // A missing partRefID stays Absent, which is no key of the map, since ReadPart turns away
    // parts without an ID. It is reported like an unknown part.
    Old::Part* const* found = parts.Lookup(partRefID);
    if (found == nullptr)
    {
        Record(new ModelLoader::BIError(ModelLoader::BIError::nonExistingPart));
        return;
    }
    Old::BIPart shown;
    shown.part = *found;
    shown.exploded = exploded;
    // The placement matters only for an exploded part; for others it is read and dropped.
    if (exploded)
        shown.transformation = placement.ToMatrix();
    stepStack.GetLast()->parts.Append(shown);
}

StorageScene2::Camera* ModelLoaderQBZML4::Context::FindInstructionCamera(const char* value)
{
    New::Camera* const* found = cameras.Lookup(ReadNumber(value));
    if (found != nullptr)
        return *found;
    if ((GetOptions() & ModelLoader::LoadQuietInstructionCameras) == 0)
        Record(new ModelLoader::BIError(ModelLoader::BIError::nonExistingCamera));
    return nullptr;
}

ModelLoaderQBZML4::ModelLoaderQBZML4() = default;

ModelLoaderQBZML4::~ModelLoaderQBZML4() = default;

bool ModelLoaderQBZML4::ReadStorageScene(const AString& text, StorageScene& scene, u32 options)
{
    scene.Clear();
    ResetErrors();
    Context context(scene, options);
    const bool parsed = context.Parse(text);
    if (!TakeOverRead(context, parsed))
        return false;
    return CheckFlexibleElements(context);
}

} // namespace VARO
