/*
 * Turns a scene of the older storage tree into version 4 XML text and saves it as UTF-8. Save
 * first notes what the newer tree holds that will be lost, then lets the base class carry on.
 * SaveStorageScene hands SaveModelDocument a callback that builds the text in a WriteContext made
 * for that one document. The context walks the tree once and numbers records as it writes them.
 * References are looked up among those numbers, so the order is fixed: cameras, then each model's
 * groups with their parts, then its joints, and building instructions last.
 */
#include "ModelIO/ModelSaverQBZML4.h"

#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/TraceHook.h"
#include "ModelIO/ModelDocumentFile.h"
#include "ModelIO/ModelXMLTextEscaping.h"
#include "Resources/ResourceFiles.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

using Old = StorageScene;
using New = StorageScene2;

// The float nearest to 180/pi.
constexpr float DegreesPerRadian = 57.29578f;

// Numbers records by the order in which they are first met.
template <class Record> class IDMap
{
public:
    // Gives a record its number, or returns the one it already has, so a record met again keeps
    // the number that earlier references used.
    u32 Assign(const Record* record)
    {
        if (const u32* found = ids.Lookup(record))
            return *found;
        // Read before the entry is added, so the first record gets 0 and the third gets 2, without
        // gaps.
        const u32 id = ids.GetSize();
        ids[record] = id;
        return id;
    }
    // Null and records not yet numbered both give nullptr, so callers need no null check of their
    // own. Unlike Assign, a lookup adds no entry.
    const u32* Find(const Record* record) const { return record != nullptr ? ids.Lookup(record) : nullptr; }
    bool Contains(const Record* record) const { return ids.Contains(record); }

private:
    // Keyed by address: two records with equal contents get two numbers. The map does not own the
    // records, so they must outlive it.
    BasicMap<const Record*, u32> ids;
};

bool IsSavable(const New::Part* part)
{
    // A null part, a part with no bone or several, and a part whose single bone is null all fail
    // here. The size is tested first so that bones[0] exists.
    return part != nullptr && part->bones.GetSize() == 1 && part->bones[0];
}

// Adds up the behaviours at the three levels of a brick. With 1 on the brick, 2 on its part and 1
// on that part's bone the result is 4; null parts and bones add nothing.
u32 CountBehaviors(const New::Brick& brick)
{
    u32 count = brick.behaviors.GetSize();
    for (const RefPointer<New::Part>& part : brick.parts)
    {
        if (!part)
            continue;
        count += part->behaviors.GetSize();
        for (const RefPointer<New::Bone>& bone : part->bones)
            count += bone ? bone->behaviors.GetSize() : 0;
    }
    return count;
}

// Adds one item to the sentence of losses. A count of 0 adds nothing, so the introduction is
// written by whichever item first has something to report, and later items are joined with a
// semicolon.
void AppendCount(String& text, const char* what, u32 count)
{
    if (count == 0)
        return;
    text.Append(text.IsEmpty() ? "Left out of the version 4 file: " : "; ");
    text.Append(what);
    text.Append(": ");
    text.Append(count);
}

} // namespace

// The state of writing one document.
class ModelSaverQBZML4::WriteContext
{
public:
    // The RefPointer is to the non-const type, hence the cast; the methods below only read through
    // it.
    explicit WriteContext(const StorageScene& tree) : scene(const_cast<StorageScene*>(&tree)) {}

    // Good for one call per context: neither the text nor the numbering is reset, so a second call
    // would append to the first document.
    void WriteDocument();
    const String& GetText() const { return text; }

private:
    void WriteMetas();
    void WriteCameras();
    void WriteScene();
    void WriteModel(const Old::Model& model);
    void WriteGroup(const Old::Rigid& rigid);
    void WritePart(const Old::Part& part);
    void WriteFlexReference(const Old::Part& part);
    void WriteJoint(const Old::Joint& joint);
    void WriteGroupRef(const Old::Rigid* rigid, const Vector3& a, const Vector3& z, const Vector3& t);
    void WriteBuildingInstructions();
    void WriteSteps(const BasicArray<RefPointer<Old::BIStep>>& steps, u32 indent, u32 depth);
    void WritePartRef(const Old::BIPart& shown, u32 indent);

    void OpenStartTag(const String& name, u32 indent);
    void CloseStartTag();
    void CloseEmptyTag();
    void WriteEndTag(const String& name, u32 indent);
    void WriteAttribute(const String& name, const String& value);
    void WriteAttribute(const char* name, u32 value);
    void WriteAttribute(const char* name, float value);
    // Only a reference to a camera that was written: any other number would name another
    // camera or none, and the file would not read back.
    void WriteCameraReference(const New::Camera* camera);
    void WriteTransformation(const Matrix3D& matrix);
    void WriteVector(const char* prefix, const Vector3& vector);

    RefPointer<StorageScene> scene;
    String text;
    // There is one numbering per kind, so a camera, a group and a part can all have the number 0.
    IDMap<New::Camera> cameraIDs;
    IDMap<Old::Rigid> rigidIDs;
    IDMap<Old::Part> partIDs;
    IDMap<Old::Assembly> assemblyIDs;
    IDMap<Old::Flex> flexIDs;
};

// Sections without content are left out whole, so an empty scene gives a root element with nothing
// inside.
void ModelSaverQBZML4::WriteContext::WriteDocument()
{
    text.Append(kModelXMLDeclaration);
    text.Append(kModelXMLLineEnd);
    OpenStartTag(String("QBZML"), 0);
    // The u suffix matters: a plain int converts equally well to u32 and to float, and the
    // overloaded call would be ambiguous.
    WriteAttribute("versionMajor", 4u);
    WriteAttribute("versionMinor", 0u);
    if (!scene->name.IsEmpty())
        WriteAttribute(String("name"), scene->name);
    CloseStartTag();
    if (!scene->metas.IsEmpty())
        WriteMetas();
    if (!scene->cameras.IsEmpty())
        WriteCameras();
    // Without models no part gets a number, so instructions would have nothing to show and are
    // skipped too.
    if (!scene->models.IsEmpty())
    {
        WriteScene();
        if (!scene->buildingInstructions.IsEmpty())
            WriteBuildingInstructions();
    }
    WriteEndTag(String("QBZML"), 0);
}

void ModelSaverQBZML4::WriteContext::WriteMetas()
{
    const String element("Meta");
    OpenStartTag(element, 2);
    CloseStartTag();
    for (const New::Meta& meta : scene->metas)
    {
        // The meta's own name becomes the element name, and its attributes follow in list order.
        OpenStartTag(meta.name, 4);
        for (const New::Meta::Attribute& attribute : meta.attributes)
            WriteAttribute(attribute.key, attribute.value);
        if (meta.value.IsEmpty())
        {
            CloseEmptyTag();
            continue;
        }
        // Start tag, text and end tag on one line.
        text.Append('>');
        // The last argument is false for element text; WriteAttribute passes true for text between
        // quotes.
        AppendEscapedXMLText(text, meta.value, false);
        // Indent 0, because spaces before the end tag would be read as part of the value.
        WriteEndTag(meta.name, 0);
    }
    WriteEndTag(element, 2);
}

void ModelSaverQBZML4::WriteContext::WriteCameras()
{
    const String element("Cameras");
    OpenStartTag(element, 2);
    CloseStartTag();
    for (const RefPointer<New::Camera>& camera : scene->cameras)
    {
        // A camera listed twice keeps its first ID.
        if (!camera || cameraIDs.Contains(camera.Get()))
            continue;
        OpenStartTag(String("Camera"), 4);
        // Assigned after the duplicate check above; the other way round the camera would count as
        // already written.
        WriteAttribute("refID", cameraIDs.Assign(camera.Get()));
        if (!camera->name.IsEmpty())
            WriteAttribute(String("name"), camera->name);
        WriteAttribute("fieldOfView", camera->fieldOfView);
        if (camera->orthographic)
            WriteAttribute(String("orthographic"), String("true"));
        // A distance of kSmallestWrittenDistance or less gets no attribute.
        if (camera->distance > kSmallestWrittenDistance)
            WriteAttribute("distance", camera->distance);
        WriteTransformation(camera->transformation);
        CloseEmptyTag();
    }
    WriteEndTag(element, 2);
}

void ModelSaverQBZML4::WriteContext::WriteScene()
{
    const String element("Scene");
    OpenStartTag(element, 2);
    WriteCameraReference(scene->camera.Get());
    CloseStartTag();
    for (const Old::Model& model : scene->models)
    {
        // A model without rigid groups leaves no element behind, and its joints go with it.
        if (!model.rigids.IsEmpty())
            WriteModel(model);
    }
    WriteEndTag(element, 2);
}

void ModelSaverQBZML4::WriteContext::WriteModel(const Old::Model& model)
{
    const String element("Model");
    OpenStartTag(element, 4);
    if (!model.name.IsEmpty())
        WriteAttribute(String("name"), model.name);
    CloseStartTag();
    for (const RefPointer<Old::Rigid>& rigid : model.rigids)
    {
        // The numbering covers the whole document, so a group that an earlier model already wrote
        // is not written again.
        if (rigid && !rigidIDs.Contains(rigid.Get()))
            WriteGroup(*rigid);
    }
    // Joints follow the groups because a joint's sides name their groups by the numbers given
    // while those were written.
    for (const Old::Joint& joint : model.joints)
        WriteJoint(joint);
    WriteEndTag(element, 4);
}

void ModelSaverQBZML4::WriteContext::WriteGroup(const Old::Rigid& rigid)
{
    const String element("Group");
    OpenStartTag(element, 6);
    WriteAttribute("refID", rigidIDs.Assign(&rigid));
    if (!rigid.name.IsEmpty())
        WriteAttribute(String("name"), rigid.name);
    WriteTransformation(rigid.transformation);
    CloseStartTag();
    for (const RefPointer<Old::Part>& part : rigid.parts)
    {
        // A part listed twice would read back as two bricks.
        if (part && !partIDs.Contains(part.Get()))
            WritePart(*part);
    }
    WriteEndTag(element, 6);
}

void ModelSaverQBZML4::WriteContext::WritePart(const Old::Part& part)
{
    const String element("Part");
    OpenStartTag(element, 8);
    WriteAttribute("refID", partIDs.Assign(&part));
    if (!part.name.IsEmpty())
        WriteAttribute(String("name"), part.name);
    // A part of a flexible element is written under the element's design, not its own.
    WriteAttribute("designID", part.flex ? part.flex->designID : part.designID);
    // Every part of the format has a material; a part without one gets none of the
    // database's (0).
    WriteAttribute("materialID", part.materials.IsEmpty() ? 0u : part.materials[0]);
    if (!part.itemNos.IsEmpty())
        WriteAttribute(String("itemNos"), part.itemNos);
    if (part.flex)
        WriteFlexReference(part);
    if (part.assembly)
    {
        WriteAttribute("assemblyID", part.assembly->assemblyID);
        // Numbered by address, so parts sharing one Assembly object get the same number, while two
        // Assembly objects with equal assemblyID stay apart.
        WriteAttribute("assemblyRefID", assemblyIDs.Assign(part.assembly.Get()));
    }
    WriteTransformation(part.transformation);
    // Decorations and materials beyond the first need child elements. If there are no decorations
    // and the further materials are all 0, the part still gets a start and an end tag, with
    // nothing between them.
    if (part.decorations.IsEmpty() && part.materials.GetSize() <= 1)
    {
        CloseEmptyTag();
        return;
    }
    CloseStartTag();
    for (const Old::Decoration& decoration : part.decorations)
    {
        OpenStartTag(String("Decoration"), 10);
        WriteAttribute("surfaceID", decoration.surfaceID);
        WriteAttribute("decorationID", decoration.decorationID);
        CloseEmptyTag();
    }
    // Surface 0 went into the part's own materialID. Materials 21, 0, 5 give materialID 21 and a
    // single SubMaterial with surfaceID 2 and materialID 5.
    for (u32 surface = 1; surface < part.materials.GetSize(); ++surface)
    {
        if (part.materials[surface] == 0)
            continue;
        OpenStartTag(String("SubMaterial"), 10);
        WriteAttribute("surfaceID", surface);
        WriteAttribute("materialID", part.materials[surface]);
        CloseEmptyTag();
    }
    WriteEndTag(element, 8);
}

// The flexible element is numbered when its first part is written, whether or not its
// list holds that part.
void ModelSaverQBZML4::WriteContext::WriteFlexReference(const Old::Part& part)
{
    const u32 flexID = flexIDs.Assign(part.flex.Get());
    // The position in the element's list is the control point: the third part gets 2. The list
    // holds non-const pointers, hence the cast.
    const u32 controlPoint = part.flex->parts.Find(const_cast<Old::Part*>(&part));
    // A part that the list does not hold gets neither attribute, so the two appear together or not
    // at all.
    if (controlPoint == BasicArray<Old::Part*>::npos)
        return;
    WriteAttribute("flexRefID", flexID);
    WriteAttribute("controlPoint", controlPoint);
}

void ModelSaverQBZML4::WriteContext::WriteJoint(const Old::Joint& joint)
{
    const String element("Joint");
    OpenStartTag(element, 6);
    if (!joint.name.IsEmpty())
        WriteAttribute(String("name"), joint.name);
    // Joint types other than hinge and ball get no type attribute.
    if (joint.type == Old::Joint::Hinge)
        WriteAttribute(String("type"), String("hinge"));
    else if (joint.type == Old::Joint::Ball)
        WriteAttribute(String("type"), String("ball"));
    CloseStartTag();
    // Both sides are written, in this order, even when one has no group, so the second cannot be
    // mistaken for the first.
    WriteGroupRef(joint.rigid1.Get(), joint.a1, joint.z1, joint.t1);
    WriteGroupRef(joint.rigid2.Get(), joint.a2, joint.z2, joint.t2);
    WriteEndTag(element, 6);
}

void ModelSaverQBZML4::WriteContext::WriteGroupRef(const Old::Rigid* rigid, const Vector3& a,
                                                   const Vector3& z, const Vector3& t)
{
    OpenStartTag(String("GroupRef"), 8);
    // A group that was not written has no number; the side then reads back empty.
    if (const u32* rigidID = rigidIDs.Find(rigid))
        WriteAttribute("groupRef", *rigidID);
    WriteVector("a", a);
    WriteVector("z", z);
    WriteVector("t", t);
    CloseEmptyTag();
}

void ModelSaverQBZML4::WriteContext::WriteBuildingInstructions()
{
    const String element("BuildingInstructions");
    OpenStartTag(element, 2);
    CloseStartTag();
    for (const Old::BI& instruction : scene->buildingInstructions)
    {
        // An instruction without steps is dropped together with its name and camera.
        if (instruction.steps.IsEmpty())
            continue;
        const String instructionElement("BuildingInstruction");
        OpenStartTag(instructionElement, 4);
        if (!instruction.name.IsEmpty())
            WriteAttribute(String("name"), instruction.name);
        WriteCameraReference(instruction.camera.Get());
        CloseStartTag();
        WriteSteps(instruction.steps, 6, 1);
        WriteEndTag(instructionElement, 4);
    }
    WriteEndTag(element, 2);
}

void ModelSaverQBZML4::WriteContext::WriteSteps(const BasicArray<RefPointer<Old::BIStep>>& steps, u32 indent,
                                                u32 depth)
{
    // The readers take no deeper steps either.
    if (depth > MaximumNestingDepth)
        return;
    const String element("Step");
    for (const RefPointer<Old::BIStep>& step : steps)
    {
        if (!step)
            continue;
        OpenStartTag(element, indent);
        // Written even when empty, unlike the names of cameras, models, groups and parts.
        WriteAttribute(String("name"), step->name);
        WriteCameraReference(step->camera.Get());
        if (step->exploded)
        {
            WriteAttribute(String("exploded"), String("true"));
            WriteVector("a", step->explodeDirection);
        }
        CloseStartTag();
        // Nested steps come before this step's own parts. Two spaces are added per level: steps at
        // depth 1 start at 6 spaces, those at depth 3 at 10.
        WriteSteps(step->steps, indent + 2, depth + 1);
        for (const Old::BIPart& shown : step->parts)
            WritePartRef(shown, indent + 2);
        WriteEndTag(element, indent);
    }
}

void ModelSaverQBZML4::WriteContext::WritePartRef(const Old::BIPart& shown, u32 indent)
{
    // A part that is not in the file cannot be shown; naming another would be wrong.
    const u32* partID = partIDs.Find(shown.part.Get());
    if (partID == nullptr)
        return;
    OpenStartTag(String("PartRef"), indent);
    WriteAttribute("partRefID", *partID);
    // Only an exploded part carries a placement here; otherwise the reference is just the number.
    if (shown.exploded)
    {
        WriteAttribute(String("exploded"), String("true"));
        WriteTransformation(shown.transformation);
    }
    CloseEmptyTag();
}

// Leaves the tag open for attributes; CloseStartTag or CloseEmptyTag must follow before content is
// appended.
void ModelSaverQBZML4::WriteContext::OpenStartTag(const String& name, u32 indent)
{
    text.Append(indent, UniChar(u' '));
    text.Append('<');
    text.Append(name);
}

void ModelSaverQBZML4::WriteContext::CloseStartTag()
{
    text.Append('>');
    text.Append(kModelXMLLineEnd);
}

// Ends an element that has no content, so no WriteEndTag may follow.
void ModelSaverQBZML4::WriteContext::CloseEmptyTag()
{
    text.Append("/>");
    text.Append(kModelXMLLineEnd);
}

void ModelSaverQBZML4::WriteContext::WriteEndTag(const String& name, u32 indent)
{
    text.Append(indent, UniChar(u' '));
    text.Append("</");
    text.Append(name);
    text.Append('>');
    text.Append(kModelXMLLineEnd);
}

// The value is escaped but the name is not, so the name must already be a valid XML name.
void ModelSaverQBZML4::WriteContext::WriteAttribute(const String& name, const String& value)
{
    text.Append(' ');
    text.Append(name);
    text.Append("=\"");
    AppendEscapedXMLText(text, value, true);
    text.Append('"');
}

void ModelSaverQBZML4::WriteContext::WriteAttribute(const char* name, u32 value)
{
    String number;
    number.Append(value);
    WriteAttribute(String(name), number);
}

void ModelSaverQBZML4::WriteContext::WriteAttribute(const char* name, float value)
{
    String number;
    number.Append(value);
    WriteAttribute(String(name), number);
}

void ModelSaverQBZML4::WriteContext::WriteCameraReference(const New::Camera* camera)
{
    if (const u32* cameraID = cameraIDs.Find(camera))
        WriteAttribute("cameraRefID", *cameraID);
}

// Written as axis, angle and translation. A quarter turn is about 1.5708 radians and comes out as
// about 90 degrees. An axis and an angle describe a rotation, so a scale in the matrix has no
// place in the file.
void ModelSaverQBZML4::WriteContext::WriteTransformation(const Matrix3D& matrix)
{
    Vector3 axis;
    float angle = 0.0f;
    matrix.GetAxisAngle(axis, angle);
    WriteAttribute("angle", angle * DegreesPerRadian);
    WriteVector("a", axis);
    WriteVector("t", matrix.GetTranslation());
}

// Gives one attribute per component: the prefix a makes ax, ay and az, in that order.
void ModelSaverQBZML4::WriteContext::WriteVector(const char* prefix, const Vector3& vector)
{
    const char* const suffixes[] = {"x", "y", "z"};
    const float values[] = {vector.x, vector.y, vector.z};
    for (u32 i = 0; i < 3; ++i)
    {
        String name(prefix);
        name.Append(suffixes[i]);
        String number;
        number.Append(values[i]);
        WriteAttribute(name, number);
    }
}

ModelSaverQBZML4::ModelSaverQBZML4() = default;

ModelSaverQBZML4::~ModelSaverQBZML4() = default;

// The losses must be noted here, where the newer tree is at hand; SaveStorageScene sees just the
// older one. The note is made even if the save then fails.
bool ModelSaverQBZML4::Save(const Path& path, const StorageScene2& source)
{
    NoteOmissions(source);
    return ModelSaverStorageScene::Save(path, source);
}

// Starts afresh, so the results of an earlier Save do not add up. It only reports: the saving does
// not depend on what is found here.
void ModelSaverQBZML4::NoteOmissions(const StorageScene2& source)
{
    omissionText.Clear();
    omittedBricks.Clear();
    u32 behaviors = source.behaviors.GetSize();
    for (const RefPointer<New::Brick>& brick : source.bricks)
    {
        if (!brick)
            continue;
        behaviors += CountBehaviors(*brick);
        for (const RefPointer<New::Part>& part : brick->parts)
        {
            if (!IsSavable(part.Get()))
            {
                // One failing part is enough, and the break keeps the brick from being listed once
                // per failing part.
                omittedBricks.Append(brick);
                break;
            }
        }
    }
    u32 joints = 0;
    for (const New::RigidSystem& system : source.rigidSystems)
        joints += system.joints.GetSize();
    u32 groups = 0;
    for (const New::GroupSystem& system : source.groupSystems)
        groups += system.groups.GetSize();

    // Two such bricks of designs 10 and 20 together with 3 joints give: Left out of the version 4
    // file: bricks with flexible or unplaced parts: 2 (designs 10, 20); joints: 3.
    AppendCount(omissionText, "bricks with flexible or unplaced parts", omittedBricks.GetSize());
    for (u32 i = 0; i < omittedBricks.GetSize(); ++i)
    {
        omissionText.Append(i == 0 ? " (designs " : ", ");
        omissionText.Append(omittedBricks[i]->designID);
    }
    // The first round of the loop opened the parenthesis, so it is closed under the same
    // condition.
    if (!omittedBricks.IsEmpty())
        omissionText.Append(')');
    AppendCount(omissionText, "joints", joints);
    AppendCount(omissionText, "groups", groups);
    AppendCount(omissionText, "behaviours", behaviors);
    if (!omissionText.IsEmpty())
    {
        omissionText.Append('.');
        String line("ModelSaverQBZML4: ");
        line += omissionText;
        Trace(line);
    }
}

bool ModelSaverQBZML4::SaveStorageScene(const Path& path, const StorageScene& scene)
{
    // Emptied before the attempt, so a reason from an earlier save does not outlast it.
    errorText.Clear();
    // The callback captures by reference, so it is good only for the duration of this call.
    return SaveModelDocument(
        path, scene.metas, [&](AString& document) { WriteDocument(document, scene); }, errorText);
}

// A new context per document restarts the numbers at 0 and drops the record addresses on return.
void ModelSaverQBZML4::WriteDocument(AString& out, const StorageScene& scene)
{
    WriteContext context(scene);
    context.WriteDocument();
    out = context.GetText().ToUTF8();
}

} // namespace VARO
