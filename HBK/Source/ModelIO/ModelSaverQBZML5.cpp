/*
 * Writes a StorageScene2 straight into version 5 XML, without going through the older tree, and
 * saves the UTF-8 bytes through SaveModelDocument. WriteDocument appends to one member text while
 * the writers number cameras, bricks, parts, bones and rigids in member maps. Later sections refer
 * to those numbers, so cameras and bricks come before rigid systems, groups and instructions, and
 * a reference to something that was not written is left out. The maps hold addresses in the
 * caller's tree and are emptied when the document is done.
 */
#include "ModelIO/ModelSaverQBZML5.h"

#include "Base/Assertions.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "ModelIO/ModelDocumentFile.h"
#include "ModelIO/ModelXMLTextEscaping.h"
#include "Resources/ResourceFiles.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

void AppendIndent(String& out, u32 indent)
{
    out.Append(indent, UniChar(u' '));
}

} // namespace

ModelSaverQBZML5::ModelSaverQBZML5() = default;

ModelSaverQBZML5::~ModelSaverQBZML5() = default;

// Takes the newer tree as it is, so nothing is converted. The callback captures scene by reference
// and is good only for the duration of this call.
bool ModelSaverQBZML5::Save(const Path& path, const StorageScene2& scene)
{
    return SaveModelDocument(
        path, scene.metas, [&](AString& document) { WriteDocument(document, scene); }, errorText);
}

// Refuses without touching the file or the error text: this grammar is written from StorageScene2
// alone.
bool ModelSaverQBZML5::SaveStorageScene(const Path&, const StorageScene&)
{
    return false;
}

// Clearing the maps also restarts the numbering, since new IDs are taken from the map sizes. The
// counter for unnamed instructions has to be reset along with them.
void ModelSaverQBZML5::ClearIDs()
{
    cameraIDs.Clear();
    brickIDs.Clear();
    partIDs.Clear();
    boneIDs.Clear();
    rigidIDs.Clear();
    unnamedInstructions = 0;
}

// Works on member state, so one saver can build only one document at a time.
void ModelSaverQBZML5::WriteDocument(AString& out, const StorageScene2& scene)
{
    // Every document clears its IDs at its end, so none can name a record of an earlier tree.
    VARO_ASSERT(cameraIDs.IsEmpty() && brickIDs.IsEmpty() && partIDs.IsEmpty() && boneIDs.IsEmpty() &&
                    rigidIDs.IsEmpty(),
                "reference IDs of an earlier document remain");
    // Done here and not in Save, so it also holds when WriteDocument is called directly.
    errorText.Clear();
    text.Clear();

    text.Append(kModelXMLDeclaration);
    text.Append(kModelXMLLineEnd);
    OpenStartTag("QBZML", 0);
    WriteAttribute("versionMajor", 5u);
    WriteAttribute("versionMinor", 0u);
    if (!scene.name.IsEmpty())
        WriteAttribute("name", scene.name);
    CloseStartTag();

    if (!scene.metas.IsEmpty())
    {
        OpenStartTag("Meta", 2);
        CloseStartTag();
        for (const Scene::Meta& meta : scene.metas)
            WriteMeta(meta, 4);
        WriteEndTag("Meta", 2);
    }
    // Written before the bricks because the Bricks tag and the camera events of the instructions
    // look up camera IDs.
    if (!scene.cameras.IsEmpty())
    {
        OpenStartTag("Cameras", 2);
        CloseStartTag();
        WriteCameras(scene.cameras, 4);
        WriteEndTag("Cameras", 2);
    }
    if (!scene.behaviors.IsEmpty())
    {
        OpenStartTag("Behaviors", 2);
        CloseStartTag();
        WriteBehaviors(scene.behaviors, 4);
        WriteEndTag("Behaviors", 2);
    }
    // Written even for a scene without bricks, unlike the sections around it, which are left out
    // when empty.
    OpenStartTag("Bricks", 2);
    // A camera that is not among the written ones has no ID to name.
    if (const u32* cameraID = scene.camera ? cameraIDs.Lookup(scene.camera.Get()) : nullptr)
        WriteAttribute("cameraRef", *cameraID);
    CloseStartTag();
    WriteBricks(scene.bricks, 4);
    WriteEndTag("Bricks", 2);
    // Has to follow the bricks, since a rigid lists the IDs that its bones got there.
    if (!scene.rigidSystems.IsEmpty())
    {
        OpenStartTag("RigidSystems", 2);
        CloseStartTag();
        for (const Scene::RigidSystem& system : scene.rigidSystems)
            WriteRigidSystem(system, 4);
        WriteEndTag("RigidSystems", 2);
    }
    // Groups name their parts by ID, so they too depend on the bricks having been written.
    if (!scene.groupSystems.IsEmpty())
    {
        OpenStartTag("GroupSystems", 2);
        CloseStartTag();
        for (const Scene::GroupSystem& system : scene.groupSystems)
            WriteGroupSystem(system, 4);
        WriteEndTag("GroupSystems", 2);
    }
    if (!scene.buildingInstructions.IsEmpty())
    {
        OpenStartTag("BuildingInstructions", 2);
        CloseStartTag();
        WriteBuildingInstructions(scene.buildingInstructions, 4);
        WriteEndTag("BuildingInstructions", 2);
    }
    WriteEndTag("QBZML", 0);

    out = text.ToUTF8();
    // The IDs point into the caller's tree, which may go at any time after the save.
    ClearIDs();
}

void ModelSaverQBZML5::WriteMeta(const Scene::Meta& meta, u32 indent)
{
    OpenStartTag(meta.name, indent);
    for (const Scene::Meta::Attribute& attribute : meta.attributes)
        WriteAttribute(attribute.key, attribute.value);
    // Without a value the attributes are the whole content, and the element is closed in place.
    if (meta.value.IsEmpty())
    {
        CloseEmptyTag();
        return;
    }
    CloseStartTag();
    AppendEscapedXMLText(text, meta.value, false);
    WriteEndTag(meta.name, 0);
}

// Null entries and cameras listed twice are passed over, so IDs are unique and without gaps: the
// list A, null, A, B gives A the ID 0 and B the ID 1.
void ModelSaverQBZML5::WriteCameras(const BasicArray<RefPointer<Scene::Camera>>& cameras, u32 indent)
{
    for (const RefPointer<Scene::Camera>& camera : cameras)
    {
        if (!camera || cameraIDs.Contains(camera.Get()))
            continue;
        // Taken before operator[] adds the entry; the size is then the number of cameras written
        // so far. Bricks, parts, bones and rigids are numbered the same way.
        const u32 id = cameraIDs.GetSize();
        cameraIDs[camera.Get()] = id;
        OpenStartTag("Camera", indent);
        WriteAttribute("refID", id);
        if (!camera->name.IsEmpty())
            WriteAttribute("name", camera->name);
        WriteAttribute("fieldOfView", camera->fieldOfView);
        if (camera->orthographic)
            WriteFlag("orthographic");
        // A distance of kSmallestWrittenDistance or less gets no attribute.
        if (camera->distance > kSmallestWrittenDistance)
            WriteAttribute("distance", camera->distance);
        WriteTransformation(camera->transformation);
        CloseEmptyTag();
    }
}

// Serves the scene, bricks, parts, bones and groups alike. An empty list writes nothing at all,
// while a behaviour without attributes still gets its start and end tag.
void ModelSaverQBZML5::WriteBehaviors(const BasicArray<Scene::Behavior>& behaviors, u32 indent)
{
    for (const Scene::Behavior& behavior : behaviors)
    {
        OpenStartTag("Behavior", indent);
        WriteAttribute("BehaviorName", behavior.name);
        CloseStartTag();
        for (const Scene::Attribute& attribute : behavior.attributes)
        {
            OpenStartTag("Attribute", indent + 2);
            WriteAttribute("Key", attribute.key);
            WriteAttribute("Value", attribute.value);
            CloseEmptyTag();
        }
        WriteEndTag("Behavior", indent);
    }
}

void ModelSaverQBZML5::WriteBricks(const BasicArray<RefPointer<Scene::Brick>>& bricks, u32 indent)
{
    for (const RefPointer<Scene::Brick>& brick : bricks)
    {
        // Identity is the address, so two separate bricks with equal contents are both written,
        // but one brick listed twice is written once.
        if (!brick || brickIDs.Contains(brick.Get()))
            continue;
        const u32 id = brickIDs.GetSize();
        brickIDs[brick.Get()] = id;
        OpenStartTag("Brick", indent);
        WriteAttribute("refID", id);
        WriteAttribute("designID", brick->designID);
        if (!brick->itemNos.IsEmpty())
            WriteAttribute("itemNos", brick->itemNos);
        CloseStartTag();
        WriteBehaviors(brick->behaviors, indent + 2);
        WriteParts(brick->parts, indent + 2);
        WriteEndTag("Brick", indent);
    }
}

// Part IDs run through the whole document and do not restart per brick. With two bricks of two
// parts each, the second brick's parts get 2 and 3. A part already written under an earlier brick
// is skipped.
void ModelSaverQBZML5::WriteParts(const BasicArray<RefPointer<Scene::Part>>& parts, u32 indent)
{
    for (const RefPointer<Scene::Part>& part : parts)
    {
        if (!part || partIDs.Contains(part.Get()))
            continue;
        const u32 id = partIDs.GetSize();
        partIDs[part.Get()] = id;
        OpenStartTag("Part", indent);
        WriteAttribute("refID", id);
        WriteAttribute("designID", part->designID);
        // Written even when the part has no materials, as an empty list.
        WriteNumberList("materials", part->materials, 0);
        // Surface 0 never carries a decoration, so the list is written from surface 1 on.
        if (part->decorations.GetSize() >= 2)
            WriteNumberList("decoration", part->decorations, 1);
        CloseStartTag();
        WriteBehaviors(part->behaviors, indent + 2);
        WriteBones(part->bones, indent + 2);
        WriteEndTag("Part", indent);
    }
}

// Numbered across the parts of the whole document, because rigids pick their bones by ID alone,
// without naming the part.
void ModelSaverQBZML5::WriteBones(const BasicArray<RefPointer<Scene::Bone>>& bones, u32 indent)
{
    for (const RefPointer<Scene::Bone>& bone : bones)
    {
        // A missing control point has nothing to write.
        if (!bone || boneIDs.Contains(bone.Get()))
            continue;
        // Skipped control points take no ID, so the IDs follow the bones that are written and not
        // their places in the list.
        const u32 id = boneIDs.GetSize();
        boneIDs[bone.Get()] = id;
        OpenStartTag("Bone", indent);
        WriteAttribute("refID", id);
        WriteTransformation(bone->transformation);
        CloseStartTag();
        WriteBehaviors(bone->behaviors, indent + 2);
        WriteEndTag("Bone", indent);
    }
}

// Rigids come first so that the joints after them find their IDs. The map spans the systems of the
// document, so a rigid listed again in a second system is not repeated there.
void ModelSaverQBZML5::WriteRigidSystem(const Scene::RigidSystem& system, u32 indent)
{
    OpenStartTag("RigidSystem", indent);
    CloseStartTag();
    for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
    {
        if (!rigid || rigidIDs.Contains(rigid.Get()))
            continue;
        const u32 id = rigidIDs.GetSize();
        // Must be entered before WriteRigid is called, which reads the ID back from the map.
        rigidIDs[rigid.Get()] = id;
        WriteRigid(*rigid, indent + 2);
    }
    for (const Scene::Joint& joint : system.joints)
        WriteJoint(joint, indent + 2);
    WriteEndTag("RigidSystem", indent);
}

void ModelSaverQBZML5::WriteRigid(const Scene::Rigid& rigid, u32 indent)
{
    OpenStartTag("Rigid", indent);
    // For an unknown rigid operator[] would add an entry, so the caller must have numbered it
    // already, as WriteRigidSystem does.
    WriteAttribute("refID", rigidIDs[&rigid]);
    WriteTransformation(rigid.transformation);
    WriteBoneRefs(rigid.bones);
    CloseEmptyTag();
}

void ModelSaverQBZML5::WriteJoint(const Scene::Joint& joint, u32 indent)
{
    OpenStartTag("Joint", indent);
    if (!joint.name.IsEmpty())
        WriteAttribute("name", joint.name);
    // Types other than hinge and ball get no type attribute.
    if (joint.type == Scene::Joint::Hinge)
        WriteAttribute("type", String("hinge"));
    else if (joint.type == Scene::Joint::Ball)
        WriteAttribute("type", String("ball"));
    CloseStartTag();
    // Both sides are written in a fixed order, even when one has no rigid, so that the second
    // cannot be taken for the first.
    WriteRigidRef(joint.rigid1.Get(), joint.a1, joint.z1, joint.t1, indent + 2);
    WriteRigidRef(joint.rigid2.Get(), joint.a2, joint.z2, joint.t2, indent + 2);
    WriteEndTag("Joint", indent);
}

void ModelSaverQBZML5::WriteRigidRef(const Scene::Rigid* rigid, const Vector3& a, const Vector3& z,
                                     const Vector3& t, u32 indent)
{
    OpenStartTag("RigidRef", indent);
    // Without an ID the side reads back without a body, as it was.
    if (const u32* rigidID = rigid != nullptr ? rigidIDs.Lookup(rigid) : nullptr)
        WriteAttribute("rigidRef", *rigidID);
    WriteVector("a", a);
    WriteVector("z", z);
    WriteVector("t", t);
    CloseEmptyTag();
}

void ModelSaverQBZML5::WriteGroupSystem(const Scene::GroupSystem& system, u32 indent)
{
    OpenStartTag("GroupSystem", indent);
    CloseStartTag();
    for (const RefPointer<Scene::Group>& group : system.groups)
    {
        if (group)
            WriteGroup(*group, indent + 2);
    }
    WriteEndTag("GroupSystem", indent);
}

// Groups get no ID and no duplicate check, so a group listed twice is written twice. The recursion
// goes as deep as the tree does, which must therefore not lead back to a group it came from.
void ModelSaverQBZML5::WriteGroup(const Scene::Group& group, u32 indent)
{
    OpenStartTag("Group", indent);
    if (!group.name.IsEmpty())
        WriteAttribute("name", group.name);
    WriteTransformation(group.transformation);
    WriteVector("pivot", group.pivot);
    WritePartRefs(group.parts);
    // Placement, pivot and parts are attributes; only behaviours and child groups need content. A
    // list holding nothing but null children still gives a start and an end tag.
    if (group.behaviors.IsEmpty() && group.groups.IsEmpty())
    {
        CloseEmptyTag();
        return;
    }
    CloseStartTag();
    WriteBehaviors(group.behaviors, indent + 2);
    for (const RefPointer<Scene::Group>& child : group.groups)
    {
        if (child)
            WriteGroup(*child, indent + 2);
    }
    WriteEndTag("Group", indent);
}

void ModelSaverQBZML5::WriteBuildingInstructions(const BasicArray<Scene::BI>& instructions, u32 indent)
{
    for (const Scene::BI& instruction : instructions)
    {
        // Skipped before a name is made up, so an instruction without events uses up no number.
        if (instruction.events.IsEmpty())
            continue;
        OpenStartTag("BuildingInstruction", indent);
        if (instruction.name.IsEmpty())
        {
            String name("BuildingGuide");
            // Numbers start at 1 and count only the unnamed instructions: unnamed, Roof, unnamed
            // become BuildingGuide1, Roof and BuildingGuide2.
            name.Append(++unnamedInstructions);
            WriteAttribute("name", name);
        }
        else
            WriteAttribute("name", instruction.name);
        CloseStartTag();
        WriteEvents(instruction.events, indent + 2);
        WriteEndTag("BuildingInstruction", indent);
    }
}

// Keeps the order of the list, so steps, camera changes and parts may alternate. Null events and
// kinds other than these three write nothing.
void ModelSaverQBZML5::WriteEvents(const Events& events, u32 indent)
{
    for (const RefPointer<Scene::BIEvent>& event : events)
    {
        if (!event)
            continue;
        if (event->kind == Scene::BIEvent::StepKind)
        {
            // The cast is unchecked, so the kind of an event must match its real class; the same
            // goes for the two casts below.
            const Scene::BIStep& step = static_cast<const Scene::BIStep&>(*event);
            OpenStartTag("Step", indent);
            if (!step.name.IsEmpty())
                WriteAttribute("name", step.name);
            if (step.exploded)
            {
                WriteFlag("exploded");
                WriteVector("a", step.explodeDirection);
            }
            CloseStartTag();
            // A step holds an event list of its own, written by the same method. Nothing limits
            // the depth here, so steps must not contain themselves.
            WriteEvents(step.events, indent + 2);
            WriteEndTag("Step", indent);
        }
        else if (event->kind == Scene::BIEvent::CameraKind)
        {
            const Scene::BICamera& shown = static_cast<const Scene::BICamera&>(*event);
            OpenStartTag("Camera", indent);
            // A camera event whose camera has no ID still gets its element, just without
            // cameraRef.
            if (const u32* cameraID = shown.camera ? cameraIDs.Lookup(shown.camera.Get()) : nullptr)
                WriteAttribute("cameraRef", *cameraID);
            CloseEmptyTag();
        }
        else if (event->kind == Scene::BIEvent::PartKind)
        {
            const Scene::BIPart& shown = static_cast<const Scene::BIPart&>(*event);
            // A part that is not in the file cannot be shown; its event would only fail the read.
            const u32* partID = shown.part ? partIDs.Lookup(shown.part.Get()) : nullptr;
            if (partID == nullptr)
                continue;
            OpenStartTag("PartRef", indent + 2);
            WriteAttribute("partRef", *partID);
            // The placement is written for an exploded part only; otherwise the reference is just
            // the ID.
            if (shown.exploded)
            {
                WriteFlag("exploded");
                WriteTransformation(shown.transformation);
            }
            CloseEmptyTag();
        }
    }
}

// A template, so that both literals and String names, such as those of metas, fit. The tag stays
// open for attributes until CloseStartTag or CloseEmptyTag ends it.
template <class Name> void ModelSaverQBZML5::OpenStartTag(const Name& name, u32 indent)
{
    AppendIndent(text, indent);
    text.Append('<');
    text.Append(name);
}

void ModelSaverQBZML5::CloseStartTag()
{
    text.Append('>');
    text.Append(kModelXMLLineEnd);
}

void ModelSaverQBZML5::CloseEmptyTag()
{
    text.Append("/>");
    text.Append(kModelXMLLineEnd);
}

// The name must be the one given to OpenStartTag; nothing keeps track of open elements.
template <class Name> void ModelSaverQBZML5::WriteEndTag(const Name& name, u32 indent)
{
    AppendIndent(text, indent);
    text.Append("</");
    text.Append(name);
    text.Append('>');
    text.Append(kModelXMLLineEnd);
}

// The number overloads below end up here, so quoting and escaping are in one place. The name is
// not escaped and must already be a valid XML name.
template <class Name> void ModelSaverQBZML5::WriteAttribute(const Name& name, const String& value)
{
    text.Append(' ');
    text.Append(name);
    text.Append("=\"");
    AppendEscapedXMLText(text, value, true);
    text.Append('"');
}

void ModelSaverQBZML5::WriteAttribute(const char* name, u32 value)
{
    String number;
    number.Append(value);
    WriteAttribute(name, number);
}

void ModelSaverQBZML5::WriteAttribute(const char* name, float value)
{
    String number;
    number.Append(value);
    WriteAttribute(name, number);
}

// Callers use it only when the flag is set; an unset flag is shown by the missing attribute.
void ModelSaverQBZML5::WriteFlag(const char* name)
{
    WriteAttribute(name, String("true"));
}

void ModelSaverQBZML5::WriteTransformation(const Matrix3D& matrix)
{
    // The images of the three axes, then the translation.
    static constexpr u32 WrittenElements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    // Elements 3, 7, 11 and 15, the last of each group of four, are left out, so 12 of the 16
    // numbers are written. An unrotated matrix moved by 1, 2, 3 gives 1,0,0 then 0,1,0 then 0,0,1
    // then 1,2,3.
    String value;
    for (u32 element : WrittenElements)
    {
        // Element 0 heads the table and occurs once, so this puts a comma before every number but
        // the first.
        if (element != 0)
            value.Append(',');
        value.Append(matrix.m[element]);
    }
    WriteAttribute("transformation", value);
}

// One attribute holds the three components, separated by commas, in the order x, y, z.
void ModelSaverQBZML5::WriteVector(const char* name, const Vector3& vector)
{
    String value;
    value.Append(vector.x);
    value.Append(',');
    value.Append(vector.y);
    value.Append(',');
    value.Append(vector.z);
    WriteAttribute(name, value);
}

// Here start is an index into numbers, not a count. The list 4, 7, 9 with start 1 gives the value
// 7,9. A start at or beyond the end gives an empty value, and the attribute is written all the
// same.
void ModelSaverQBZML5::WriteNumberList(const char* name, const BasicArray<u32>& numbers, u32 start)
{
    String value;
    for (u32 i = start; i < numbers.GetSize(); ++i)
    {
        // Compared with start and not with 0, or a list begun at surface 1 would open with a
        // comma.
        if (i != start)
            value.Append(',');
        value.Append(numbers[i]);
    }
    WriteAttribute(name, value);
}

// Bones that were not written have no ID and are left out of the list.
void ModelSaverQBZML5::WriteBoneRefs(const BasicArray<RefPointer<Scene::Bone>>& bones)
{
    // The IDs are gathered first and joined afterwards, so a bone that is skipped leaves no empty
    // place between two commas.
    BasicArray<u32> ids;
    for (const RefPointer<Scene::Bone>& bone : bones)
    {
        if (const u32* id = bone ? boneIDs.Lookup(bone.Get()) : nullptr)
            ids.Append(*id);
    }
    WriteNumberList("boneRefs", ids, 0);
}

// Parts that were not written have no ID and are left out of the list.
void ModelSaverQBZML5::WritePartRefs(const BasicArray<RefPointer<Scene::Part>>& parts)
{
    BasicArray<u32> ids;
    for (const RefPointer<Scene::Part>& part : parts)
    {
        // The null test comes before the lookup, as with bones. A part with ID 0, a null and a
        // part with ID 3 give the list 0,3.
        if (const u32* id = part ? partIDs.Lookup(part.Get()) : nullptr)
            ids.Append(*id);
    }
    // Written even when none of the parts has an ID, as an empty list.
    WriteNumberList("partRefs", ids, 0);
}

} // namespace VARO
