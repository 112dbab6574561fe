#include "ModelIO/ModelLoaderQBZML5.h"

#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/QBZML5AssemblyJoin.h"
#include "ModelIO/QBZML5BrickSplit.h"
#include "ModelIO/QBZML5DesignReplacement.h"
#include "ModelIO/QBZML5PlacementCorrection.h"
#include "ModelIO/QBZML5Tester.h"
#include "ModelIO/QBZML5ValueReader.h"
#include "ModelIO/StoredPartCompletion.h"
#include "Resources/XMLDOMAString.h"

#include <cstring>
#include <optional>

namespace VARO {

namespace {

using Element = XMLDOMNodeAString;
using Scene = StorageScene2;
using Values = QBZML5ValueReader;

bool BytesAre(const AString& bytes, const char* text)
{
    const u32 length = static_cast<u32>(std::strlen(text));
    return bytes.GetLength() == length && std::memcmp(bytes.GetData(), text, length) == 0;
}

bool NameIs(const Element& element, const char* name)
{
    return BytesAre(element.GetName(), name);
}

// Names are looked up as the literals they are: a model of many elements reads each
// attribute of each element, and a name made for the lookup would cost an allocation.
const Element* FindChild(const Element& element, const char* name)
{
    return element.FindChild(name);
}

// Reads each child of `parent` named `name`, all of them whatever one read gives; true when
// every one was read.
template <class ReadFunction>
bool ReadChildrenNamed(const Element& parent, const char* name, ReadFunction&& read)
{
    bool result = true;
    for (const RefPointer<Element>& child : parent.GetChildren())
    {
        if (NameIs(*child, name))
            result = read(*child) && result;
    }
    return result;
}

// As ReadChildrenNamed on the root's section `section`; a document without it has nothing
// there to read.
template <class ReadFunction>
bool ReadSectionChildren(const Element& root, const char* section, const char* name, ReadFunction&& read)
{
    const Element* found = FindChild(root, section);
    return found == nullptr || ReadChildrenNamed(*found, name, read);
}

// Reads the element's "refID" into `id`; no fault when no record has it yet, else the detail
// of `Error` that says why not.
template <class Error, class Record>
std::optional<u32> FindRefIDFault(const Element& element, const BasicMap<u32, Record*>& records, u32& id)
{
    if (!Values::GetNumber(element, "refID", id))
        return Error::missingRefID;
    if (records.Contains(id))
        return Error::reusedRefID;
    return std::nullopt;
}

} // namespace

ModelLoaderQBZML5::ModelLoaderQBZML5(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderQBZML5::~ModelLoaderQBZML5() = default;

u32 ModelLoaderQBZML5::ReplaceOutdatedDesign(u32 designID)
{
    return QBZML5DesignReplacement::Replace(designID);
}

void ModelLoaderQBZML5::Reset()
{
    ResetErrors();
    ClearMaps();
    brickSetVersion = Version{0, 0, 0, 0};
    stepsLeft = 0;
    instructionRefused = false;
}

void ModelLoaderQBZML5::ClearMaps()
{
    cameraMap.Clear();
    brickMap.Clear();
    partMap.Clear();
    boneMap.Clear();
    rigidMap.Clear();
    splitItemNos.Clear();
}

bool ModelLoaderQBZML5::Read(const AString& data, StorageScene2& target, u32 options)
{
    Reset();
    target.Clear();

    RefPointer<XMLDOMAString> document = Make<XMLDOMAString>();
    RefPointer<QBZML5Tester> tester = Make<QBZML5Tester>(*this);
    if (!document->Parse(data, tester.Get()))
    {
        if (GetErrorFlags() == 0)
            RecordError(new ParserError());
        return false;
    }
    const bool result = ReadDocument(*document, target, options);
    // The maps point into the caller's tree, which may go at any time after the read.
    ClearMaps();
    // A tree that failed the read may still be opened for what it holds.
    LeaveOutMisplacedBricks(target);
    return result;
}

bool ModelLoaderQBZML5::ReadDocument(const Element& root, StorageScene2& target, u32 options)
{
    if (!ReadHeader(root, target))
        return false;
    ReadMeta(root, target);
    const bool camerasRead = ReadCameras(root, target);
    const bool behaviorsRead = ReadModelBehaviors(root, target);
    if (!ReadBricks(root, target))
        return false;
    const bool groupsRead = ReadGroupSystems(root, target);
    const bool rigidsRead = ReadRigidSystems(root, target, options);
    const bool instructionsRead = ReadBuildingInstructions(root, target);
    return camerasRead && behaviorsRead && groupsRead && rigidsRead && instructionsRead;
}

bool ModelLoaderQBZML5::CheckRoot(const Element& root)
{
    if (!NameIs(root, "QBZML"))
    {
        RecordError(new ContentError(ContentError::missingQBZMLTag));
        return false;
    }
    Version found{0, 0, 0, 0};
    Values::GetNumber(root, "versionMajor", found.major);
    Values::GetNumber(root, "versionMinor", found.minor);
    const Version expected{5, 0, 0, 0};
    if (found != expected)
    {
        RecordError(new VersionError(expected, found));
        return false;
    }
    return true;
}

bool ModelLoaderQBZML5::ReadHeader(const Element& root, StorageScene2& target)
{
    if (!CheckRoot(root))
        return false;
    Values::GetText(root, "name", target.name);
    return true;
}

void ModelLoaderQBZML5::ReadMeta(const Element& root, StorageScene2& target)
{
    const Element* meta = FindChild(root, "Meta");
    if (meta == nullptr)
        return;
    for (const RefPointer<Element>& child : meta->GetChildren())
    {
        Scene::Meta record;
        child->GetName(record.name);
        const bool isBrickSet = NameIs(*child, "BrickSet");
        for (const Element::Attribute& attribute : child->GetAttributes())
        {
            Scene::Attribute entry;
            child->DecodeText(attribute.first, entry.key);
            child->DecodeText(attribute.second, entry.value);
            if (isBrickSet && BytesAre(attribute.first, "version"))
            {
                Version version{0, 0, 0, 0};
                u32 position = 0;
                if (FromString(version, entry.value, position))
                    brickSetVersion = version;
            }
            record.attributes.Append(entry);
        }
        child->GetText(record.value);
        target.metas.Append(record);
    }
}

bool ModelLoaderQBZML5::ReadCameras(const Element& root, StorageScene2& target)
{
    return ReadSectionChildren(root, "Cameras", "Camera",
                               [&](const Element& camera) { return ReadCamera(camera, target); });
}

bool ModelLoaderQBZML5::ReadCamera(const Element& element, StorageScene2& target)
{
    u32 id = 0;
    if (const std::optional<u32> fault = FindRefIDFault<CameraError>(element, cameraMap, id))
    {
        RecordError(new CameraError(*fault));
        return false;
    }
    RefPointer<Scene::Camera> camera = Make<Scene::Camera>();
    Values::GetText(element, "name", camera->name);
    Values::GetFloat(element, "distance", camera->distance);
    Values::GetFloat(element, "fieldOfView", camera->fieldOfView);
    Values::GetBool(element, "orthographic", camera->orthographic);
    Values::ReadTransformation(element, camera->transformation);
    cameraMap[id] = camera.Get();
    target.cameras.Append(camera);
    return true;
}

bool ModelLoaderQBZML5::ReadModelBehaviors(const Element& root, StorageScene2& target)
{
    const Element* behaviors = FindChild(root, "Behaviors");
    return behaviors == nullptr || ReadBehaviors(*behaviors, target.behaviors);
}

bool ModelLoaderQBZML5::ReadBricks(const Element& root, StorageScene2& target)
{
    const Element* bricks = FindChild(root, "Bricks");
    if (bricks == nullptr)
    {
        RecordError(new ContentError(ContentError::missingBricks));
        return false;
    }
    if (!ResolveCameraRef(*bricks, target.camera))
        RecordError(new CameraError(CameraError::nonExistingCamera));
    const bool result =
        ReadChildrenNamed(*bricks, "Brick", [&](const Element& brick) { return ReadBrick(brick, target); });
    JoinAssemblyParts(target);
    return result;
}

bool ModelLoaderQBZML5::ReadBrick(const Element& element, StorageScene2& target)
{
    u32 id = 0;
    if (const std::optional<u32> fault = FindRefIDFault<BrickError>(element, brickMap, id))
    {
        RecordError(new BrickError(*fault));
        return false;
    }
    u32 designID = 0;
    if (!Values::GetNumber(element, "designID", designID) || designID == 0)
    {
        RecordError(new BrickError(BrickError::missingDesignID));
        return false;
    }
    // Held here too: a split takes the brick out of the tree.
    RefPointer<Scene::Brick> brick = Make<Scene::Brick>();
    brick->designID = designID;
    Values::GetText(element, "itemNos", brick->itemNos);
    brickMap[id] = brick.Get();
    target.bricks.Append(brick);

    const bool behaviorsRead = ReadBehaviors(element, brick->behaviors);
    BasicArray<PartIDs> partIDs;
    const bool result =
        ReadChildrenNamed(element, "Part",
                          [&](const Element& part) { return ReadPart(part, *brick, partIDs); }) &&
        behaviorsRead;
    brick->designID = ReplaceOutdatedDesign(brick->designID);
    SplitBrick(target, *brick, id, partIDs);
    return result;
}

bool ModelLoaderQBZML5::ReadPart(const Element& element, StorageScene2::Brick& brick,
                                 BasicArray<PartIDs>& ids)
{
    u32 id = 0;
    if (const std::optional<u32> fault = FindRefIDFault<PartError>(element, partMap, id))
    {
        RecordError(new PartError(nullptr, *fault));
        return false;
    }
    u32 designID = 0;
    if (!Values::GetNumber(element, "designID", designID) || designID == 0)
    {
        RecordError(new PartError(nullptr, PartError::missingDesignID));
        return false;
    }
    RefPointer<Scene::Part> part = Make<Scene::Part>(designID);
    if (!Values::ReadNumberList(element, "materials", part->materials, 0))
        RecordError(new PartError(part.Get(), PartError::wrongMaterial));
    if (part->materials.IsEmpty())
    {
        RecordError(new PartError(part.Get(), PartError::missingMaterial));
        return false;
    }
    if (!Values::ReadNumberList(element, "decoration", part->decorations, 1))
        RecordError(new PartError(part.Get(), PartError::wrongDecoration));
    partMap[id] = part.Get();
    part->brick = &brick;
    brick.parts.Append(part);
    ids.Append(PartIDs{part.Get(), id, {}});
    BasicArray<u32>& boneIDs = ids.GetLast().boneIDs;

    const bool behaviorsRead = ReadBehaviors(element, part->behaviors);
    const bool result =
        ReadChildrenNamed(element, "Bone",
                          [&](const Element& bone) { return ReadBone(bone, *part, boneIDs); }) &&
        behaviorsRead;
    part->designID = ReplaceOutdatedDesign(part->designID);
    FixPart(*part);
    // A part with fewer materials than its design has surfaces shows its first on the rest.
    if (const Primitive* primitive = FindPrimitive(part->designID))
        StoredPartCompletion::CompleteMaterials(*part, *primitive);
    return result;
}

bool ModelLoaderQBZML5::ReadBone(const Element& element, StorageScene2::Part& part, BasicArray<u32>& ids)
{
    u32 id = 0;
    if (const std::optional<u32> fault = FindRefIDFault<BoneError>(element, boneMap, id))
    {
        RecordError(new BoneError(*fault));
        return false;
    }
    RefPointer<Scene::Bone> bone = Make<Scene::Bone>();
    boneMap[id] = bone.Get();
    ids.Append(id);
    bone->part = &part;
    part.bones.Append(bone);
    Values::ReadTransformation(element, bone->transformation);
    return ReadBehaviors(element, bone->behaviors);
}

bool ModelLoaderQBZML5::ReadGroupSystems(const Element& root, StorageScene2& target)
{
    return ReadSectionChildren(root, "GroupSystems", "GroupSystem", [&](const Element& system) {
        target.groupSystems.Append(Scene::GroupSystem());
        BasicArray<RefPointer<Scene::Group>>& groups = target.groupSystems.GetLast().groups;
        return ReadChildrenNamed(system, "Group",
                                 [&](const Element& group) { return ReadGroup(group, groups, 1); });
    });
}

bool ModelLoaderQBZML5::ReadGroup(const Element& element,
                                  BasicArray<RefPointer<StorageScene2::Group>>& groups, u32 depth)
{
    if (!CheckNestingDepth(depth))
        return false;
    RefPointer<Scene::Group> group = Make<Scene::Group>();
    groups.Append(group);
    Values::GetText(element, "name", group->name);
    Values::ReadTransformation(element, group->transformation);
    Values::ReadVector(element, "pivot", group->pivot);
    Values::ReadReferenceList(element, "partRefs", partMap, group->parts);
    // A sub-group's result does not make its parent's.
    ReadChildrenNamed(element, "Group",
                      [&](const Element& child) { return ReadGroup(child, group->groups, depth + 1); });
    return ReadBehaviors(element, group->behaviors);
}

bool ModelLoaderQBZML5::ReadRigidSystems(const Element& root, StorageScene2& target, u32 options)
{
    return ReadSectionChildren(root, "RigidSystems", "RigidSystem", [&](const Element& element) {
        target.rigidSystems.Append(Scene::RigidSystem());
        Scene::RigidSystem& system = target.rigidSystems.GetLast();
        const bool rigidsRead = ReadChildrenNamed(
            element, "Rigid", [&](const Element& rigid) { return ReadRigid(rigid, system); });
        if ((options & LoadSkipJoints) != 0)
            return rigidsRead;
        return ReadChildrenNamed(element, "Joint",
                                 [&](const Element& joint) { return ReadJoint(joint, system); }) &&
               rigidsRead;
    });
}

bool ModelLoaderQBZML5::ReadRigid(const Element& element, StorageScene2::RigidSystem& system)
{
    u32 id = 0;
    if (const std::optional<u32> fault = FindRefIDFault<RigidError>(element, rigidMap, id))
    {
        RecordError(new RigidError(*fault));
        return false;
    }
    RefPointer<Scene::Rigid> rigid = Make<Scene::Rigid>();
    system.rigids.Append(rigid);
    rigidMap[id] = rigid.Get();
    Values::ReadTransformation(element, rigid->transformation);
    Values::ReadReferenceList(element, "boneRefs", boneMap, rigid->bones);
    return true;
}

bool ModelLoaderQBZML5::ReadJoint(const Element& element, StorageScene2::RigidSystem& system)
{
    Scene::Joint joint;
    Values::GetText(element, "name", joint.name);
    const AString* type = element.FindAttribute("type");
    if (type != nullptr && BytesAre(*type, "hinge"))
        joint.type = Scene::Joint::Hinge;
    else if (type != nullptr && BytesAre(*type, "ball"))
        joint.type = Scene::Joint::Ball;
    else
    {
        RecordError(new JointError());
        return false;
    }
    u32 side = 0;
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        if (!NameIs(*child, "RigidRef"))
            continue;
        RefPointer<Scene::Rigid>& rigid = side == 0 ? joint.rigid1 : joint.rigid2;
        u32 id = 0;
        if (Values::GetNumber(*child, "rigidRef", id))
        {
            Scene::Rigid* const* found = rigidMap.Lookup(id);
            if (found == nullptr)
            {
                RecordError(new JointError());
                return false;
            }
            rigid = *found;
        }
        Values::ReadVector(*child, "a", side == 0 ? joint.a1 : joint.a2);
        Values::ReadVector(*child, "z", side == 0 ? joint.z1 : joint.z2);
        Values::ReadVector(*child, "t", side == 0 ? joint.t1 : joint.t2);
        if (++side == 2)
            break;
    }
    system.joints.Append(joint);
    return true;
}

bool ModelLoaderQBZML5::ReadBuildingInstructions(const Element& root, StorageScene2& target)
{
    return ReadSectionChildren(
        root, "BuildingInstructions", "BuildingInstruction",
        [&](const Element& instruction) { return ReadBuildingInstruction(instruction, target); });
}

bool ModelLoaderQBZML5::ReadBuildingInstruction(const Element& element, StorageScene2& target)
{
    target.buildingInstructions.Append(Scene::BI());
    Scene::BI& instruction = target.buildingInstructions.GetLast();
    Values::GetText(element, "name", instruction.name);
    stepsLeft = StepAllowance + static_cast<u64>(MaximumStepsPerPart) * partMap.GetSize();
    instructionRefused = false;
    bool result = true;
    for (const RefPointer<Element>& event : element.GetChildren())
    {
        if (instructionRefused)
            break;
        if (NameIs(*event, "Step"))
            result = ReadStep(*event, instruction.events, 1) && result;
        else if (NameIs(*event, "Camera"))
            result = ReadCameraEvent(*event, instruction.events) && result;
    }
    return result;
}

bool ModelLoaderQBZML5::ReadStep(const Element& element, Events& events, u32 depth)
{
    if (!AdmitStep(depth))
        return false;
    RefPointer<Scene::BIStep> step = Make<Scene::BIStep>();
    events.Append(RefPointer<Scene::BIEvent>(step));
    Values::GetText(element, "name", step->name);
    Values::GetBool(element, "exploded", step->exploded);
    if (step->exploded)
        Values::ReadVector(element, "a", step->explodeDirection);
    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        if (instructionRefused)
            return false;
        if (NameIs(*child, "PartRef"))
            result = ReadPartRef(*child, step->events) && result;
        else if (NameIs(*child, "Step"))
            result = ReadStep(*child, step->events, depth + 1) && result;
        else if (NameIs(*child, "Camera"))
            result = ReadCameraEvent(*child, step->events) && result;
    }
    return result;
}

bool ModelLoaderQBZML5::ReadCameraEvent(const Element& element, Events& events)
{
    RefPointer<Scene::Camera> camera;
    if (!ResolveCameraRef(element, camera))
    {
        RecordError(new BIError(BIError::nonExistingCamera));
        return false;
    }
    events.Append(Make<Scene::BICamera>(camera.Get()));
    return true;
}

bool ModelLoaderQBZML5::ReadPartRef(const Element& element, Events& events)
{
    u32 id = 0;
    Scene::Part* const* found = Values::GetNumber(element, "partRef", id) ? partMap.Lookup(id) : nullptr;
    if (found == nullptr)
    {
        RecordError(new BIError(BIError::nonExistingPart));
        return false;
    }
    RefPointer<Scene::BIPart> event = Make<Scene::BIPart>(*found);
    Values::GetBool(element, "exploded", event->exploded);
    if (event->exploded)
        Values::ReadTransformation(element, event->transformation);
    events.Append(RefPointer<Scene::BIEvent>(event));
    return true;
}

bool ModelLoaderQBZML5::ReadBehaviors(const Element& owner, BasicArray<StorageScene2::Behavior>& behaviors)
{
    return ReadChildrenNamed(owner, "Behavior",
                             [&](const Element& behavior) { return ReadBehavior(behavior, behaviors); });
}

bool ModelLoaderQBZML5::ReadBehavior(const Element& element, BasicArray<StorageScene2::Behavior>& behaviors)
{
    behaviors.Append(Scene::Behavior());
    Scene::Behavior& behavior = behaviors.GetLast();
    const AString* name = element.FindAttribute("BehaviorName");
    if (name == nullptr)
    {
        RecordError(new ContentError(ContentError::missingBehaviorName));
        return false;
    }
    element.DecodeText(*name, behavior.name);
    return ReadChildrenNamed(element, "Attribute", [&](const Element& attribute) {
        return ReadBehaviorAttribute(attribute, behavior);
    });
}

bool ModelLoaderQBZML5::ReadBehaviorAttribute(const Element& element, StorageScene2::Behavior& behavior)
{
    Scene::Attribute attribute;
    Values::GetText(element, "Key", attribute.key);
    Values::GetText(element, "Value", attribute.value);
    if (attribute.key.IsEmpty())
    {
        RecordError(new ContentError(ContentError::emptyAttributeKey));
        return false;
    }
    behavior.attributes.Append(attribute);
    return true;
}

bool ModelLoaderQBZML5::CheckNestingDepth(u32 depth)
{
    if (depth <= MaximumNestingDepth)
        return true;
    RecordError(new ContentError(ContentError::nestingTooDeep));
    return false;
}

bool ModelLoaderQBZML5::AdmitStep(u32 depth)
{
    if (instructionRefused)
        return false;
    // A fault of the instruction costs the instruction, not the model: it is a BIError.
    if (depth > MaximumNestingDepth)
        RecordError(new BIError(BIError::nestingTooDeep));
    else if (stepsLeft == 0)
        RecordError(new BIError(BIError::tooManySteps));
    else
    {
        --stepsLeft;
        return true;
    }
    instructionRefused = true;
    return false;
}

bool ModelLoaderQBZML5::ResolveCameraRef(const Element& element,
                                         RefPointer<StorageScene2::Camera>& camera) const
{
    camera = nullptr;
    u32 id = 0;
    if (!Values::GetNumber(element, "cameraRef", id))
        return true;
    Scene::Camera* const* found = cameraMap.Lookup(id);
    if (found == nullptr)
        return false;
    camera = *found;
    return true;
}

void ModelLoaderQBZML5::SplitBrick(StorageScene2& target, StorageScene2::Brick& brick, u32 brickID,
                                   const BasicArray<PartIDs>& ids)
{
    if (!QBZML5BrickSplit::IsSplit(brick))
        return;
    const RefPointer<Scene::Brick> first = QBZML5BrickSplit::Split(target, brick);
    for (const PartIDs& entry : ids)
    {
        if (entry.part->brick == nullptr)
            ForgetIDs(entry);
    }
    brick.parts.Clear();
    splitItemNos[first.Get()] = brick.itemNos;
    brickMap.Erase(brickID);
}

void ModelLoaderQBZML5::JoinAssemblyParts(StorageScene2& target) const
{
    if (brickDatabase)
        QBZML5AssemblyJoin::Join(target, *brickDatabase, splitItemNos);
}

// Later references to a dropped part or its bones name no record.
void ModelLoaderQBZML5::ForgetIDs(const PartIDs& ids)
{
    partMap.Erase(ids.partID);
    for (u32 boneID : ids.boneIDs)
        boneMap.Erase(boneID);
}

void ModelLoaderQBZML5::FixPart(StorageScene2::Part& part) const
{
    if (brickSetVersion.major == 0)
        return;
    QBZML5PlacementCorrection::Apply(part, brickSetVersion);
    // A flexible part stored with one bone gets the bones of its design, placed from that one.
    if (const Primitive* primitive = FindPrimitive(part.designID))
        StoredPartCompletion::CompleteFlexibleBones(part, *primitive);
}

const Primitive* ModelLoaderQBZML5::FindPrimitive(u32 designID) const
{
    return brickDatabase ? brickDatabase->GetPrimitive(designID) : nullptr;
}

} // namespace VARO
