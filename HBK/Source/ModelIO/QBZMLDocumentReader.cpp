/*
 * Reads a QBZML document into a StorageScene while the parser walks it, using a stack of handler
 * pairs instead of a document tree. Parse puts the root pair at the bottom; a start handler that
 * takes an element in pushes the pair for its contents, or SkipChildren for contents it does not
 * want, and the matching end handler pops it. Contents find their owner as the last model, joint,
 * meta entry or open part, so the owner is appended before they are read. Problems are gathered by
 * Record and reading goes on, except that a root of another version stops the parse.
 */
#include "ModelIO/QBZMLDocumentReader.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderStorageScene.h"

#include <cmath>

namespace VARO {

namespace {

using Old = StorageScene;

// Allows for the rounding of decimal text: a length of 0.999999 passes, 0.9999 does not.
constexpr float UnitLengthTolerance = 0.00001f;

bool IsUnitLength(const Vector3& vector)
{
    return std::fabs(vector.GetLength() - 1.0f) < UnitLengthTolerance;
}

} // namespace

QBZMLDocumentReader::QBZMLDocumentReader(StorageScene& target, u32 loadOptions,
                                           const Version& expectedVersion)
    : scene(target), options(loadOptions), expected(expectedVersion)
{
}

QBZMLDocumentReader::~QBZMLDocumentReader() = default;

bool QBZMLDocumentReader::Is(const char* name, const char* expected)
{
    return StrCmp(name, expected) == 0;
}

u32 QBZMLDocumentReader::ReadNumber(const char* value)
{
    return StrToUInt32(value, nullptr, 10);
}

void QBZMLDocumentReader::ReadFloat(const char* value, float& target)
{
    // The target is written only for a finite number, so NaN or infinity leaves the value it had.
    const float parsed = StrToFloat(value, nullptr);
    if (std::isfinite(parsed))
        target = parsed;
}

String QBZMLDocumentReader::ReadText(const char* value)
{
    return DecodeString(TextEncoding::UTF8, value, StrLen(value));
}

void QBZMLDocumentReader::ReadTransformation(AxisAngleTransformation& placement, const char* name,
                                             const char* value)
{
    // Callers hand on each attribute they do not recognise, so `name` need not belong to a
    // placement. The number is tested here first, which keeps infinities and NaN out of the matrix
    // built later.
    if (std::isfinite(StrToFloat(value, nullptr)))
        ReadTransformationAttribute(placement, name, value);
}

bool QBZMLDocumentReader::ReadDocumentChild(const char*, const char**)
{
    // False tells OnQBZMLChildStart to skip the element. A reader that returns true has to push
    // handlers for the element, or its children would be taken for children of the root.
    return false;
}

void QBZMLDocumentReader::ReadSceneAttributes(const char**) {}

void QBZMLDocumentReader::ReadMetaEntryAttributes(const char*, const char**) {}

bool QBZMLDocumentReader::Parse(const AString& text)
{
    ExpatParser expat(*this);
    // Points to a local, so it is set only while the parse runs; the handlers that use it are not
    // to be called outside Parse.
    parser = &expat;
    // Text matters only inside meta entries, so it stays off until OnMetaChildStart asks for it.
    expat.SetCharacterDataWanted(false);
    handlers.Clear();
    PushHandlers(&QBZMLDocumentReader::OnRootStart, &QBZMLDocumentReader::OnRootEnd);
    const bool parsed = expat.Parse(text);
    parser = nullptr;
    // A root of another version stops the parse on purpose.
    return parsed || (rootFound && !rootMatched);
}

void QBZMLDocumentReader::Record(ModelLoader::Error* record)
{
    records.Append(RefPointer<ModelLoader::Error>(record));
}

// Goes to the pair on top of the stack. A pair pushed by the handler receives what comes next,
// beginning with the first child or the end of this same element.
void QBZMLDocumentReader::OnStartElement(const char* name, const char** attributes)
{
    (this->*handlers.GetLast().start)(name, attributes);
}

void QBZMLDocumentReader::OnEndElement(const char* name)
{
    (this->*handlers.GetLast().end)(name);
}

void QBZMLDocumentReader::OnCharacterData(const char* bytes, int length)
{
    // The parser may deliver one text in several pieces, so each is appended to the last entry
    // rather than assigned.
    if (!scene.metas.IsEmpty() && length > 0)
        scene.metas.GetLast().value.Append(DecodeString(TextEncoding::UTF8, bytes, static_cast<u32>(length)));
}

// The document-level pair stays at the bottom whatever the document holds.
void QBZMLDocumentReader::PopHandlers()
{
    if (handlers.GetSize() > 1)
        handlers.RemoveLast();
}

void QBZMLDocumentReader::SkipChildren()
{
    // One pair is pushed for each level: in a skipped element with one child, the child's start
    // pushes a second pair, its end pops that, and the element's own end pops the first.
    PushHandlers(&QBZMLDocumentReader::OnSkipStart, &QBZMLDocumentReader::OnSkipEnd);
}

void QBZMLDocumentReader::OnSkipStart(const char*, const char**)
{
    SkipChildren();
}

void QBZMLDocumentReader::OnSkipEnd(const char*)
{
    PopHandlers();
}

void QBZMLDocumentReader::OnElementEnd(const char* name)
{
    // An element whose start handler pushed nothing also ends here; the name test keeps its end
    // from popping the pair of the element around it.
    if (Is(name, handlers.GetLast().element))
        PopHandlers();
}

void QBZMLDocumentReader::OnRootStart(const char* name, const char** attributes)
{
    if (!Is(name, "QBZML"))
    {
        // `rootFound` stays false, by which a document without a QBZML root can be told from one
        // of the wrong version.
        SkipChildren();
        return;
    }
    rootFound = true;
    // An attribute that is absent counts as 0: versionMajor "4" alone gives 4.0.0.0.
    Version found{0, 0, 0, 0};
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "versionMajor"))
            found.major = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "versionMinor"))
            found.minor = ReadNumber(attribute[1]);
    }
    if (found != expected)
    {
        Record(new ModelLoader::VersionError(expected, found));
        // Nothing of another version is read, so the rest need not be parsed.
        parser->Stop("the model is of another version");
        return;
    }
    // Set only past the version test, since Parse reports a failed parse as success when a root
    // was found but did not match.
    rootMatched = true;
    PushHandlers(&QBZMLDocumentReader::OnQBZMLChildStart, &QBZMLDocumentReader::OnElementEnd, "QBZML");
}

void QBZMLDocumentReader::OnQBZMLChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Meta"))
        PushHandlers(&QBZMLDocumentReader::OnMetaChildStart, &QBZMLDocumentReader::OnElementEnd, "Meta");
    else if (Is(name, "Scene"))
    {
        ReadSceneAttributes(attributes);
        PushHandlers(&QBZMLDocumentReader::OnSceneChildStart, &QBZMLDocumentReader::OnElementEnd, "Scene");
    }
    else if (!ReadDocumentChild(name, attributes))
        SkipChildren();
}

// Each child of "Meta" is one entry: its name, its attributes and its text.
void QBZMLDocumentReader::OnMetaChildStart(const char* name, const char** attributes)
{
    StorageScene2::Meta entry;
    entry.name = String(name);
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
        entry.AddAttribute(String(attribute[0]), String(attribute[1]));
    ReadMetaEntryAttributes(name, attributes);
    // The entry has to be in the list before text is turned on, because OnCharacterData appends to
    // the last entry there.
    scene.metas.Append(entry);
    PushHandlers(&QBZMLDocumentReader::OnMetaEntryChildStart, &QBZMLDocumentReader::OnMetaEntryEnd);
    parser->SetCharacterDataWanted(true);
}

// Text after an element nested in an entry is not the entry's.
void QBZMLDocumentReader::OnMetaEntryChildStart(const char*, const char**)
{
    parser->SetCharacterDataWanted(false);
    SkipChildren();
}

void QBZMLDocumentReader::OnMetaEntryEnd(const char*)
{
    // No name test is needed: each nested element has a skip pair of its own, so the first end
    // that arrives here is the entry's.
    parser->SetCharacterDataWanted(false);
    PopHandlers();
}

void QBZMLDocumentReader::OnSceneChildStart(const char* name, const char** attributes)
{
    if (!Is(name, "Model"))
    {
        SkipChildren();
        return;
    }
    Old::Model model;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "name"))
            model.name = ReadText(attribute[1]);
    }
    // Groups and joints are added to the last model of the scene, so the model goes in before its
    // children are read.
    scene.models.Append(model);
    PushHandlers(&QBZMLDocumentReader::OnModelChildStart, &QBZMLDocumentReader::OnElementEnd, "Model");
}

void QBZMLDocumentReader::OnModelChildStart(const char* name, const char** attributes)
{
    // With LoadSkipJoints set, a joint falls through to SkipChildren, so that its contents are
    // passed over as well and none of its errors are recorded.
    if (Is(name, "Group"))
        ReadGroup(attributes);
    else if (Is(name, "Joint") && (options & ModelLoader::LoadSkipJoints) == 0)
        ReadJoint(attributes);
    else
        SkipChildren();
}

void QBZMLDocumentReader::ReadGroup(const char** attributes)
{
    RefPointer<Old::Rigid> group = Make<Old::Rigid>();
    u32 refID = Absent;
    AxisAngleTransformation placement;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        const char* value = attribute[1];
        if (Is(name, "refID"))
            refID = ReadNumber(value);
        else if (Is(name, "name"))
            group->name = ReadText(value);
        else
            ReadTransformation(placement, name, value);
    }
    // The placement's attributes may come in any order, so the matrix is made only after the last
    // one.
    group->transformation = placement.ToMatrix();
    // Without an ID no joint can name the group; that is no error.
    if (refID != Absent)
        groups[refID] = group.Get();
    scene.models.GetLast().rigids.Append(group);
    PushHandlers(&QBZMLDocumentReader::OnGroupChildStart, &QBZMLDocumentReader::OnElementEnd, "Group");
}

void QBZMLDocumentReader::ReadJoint(const char** attributes)
{
    Old::Joint joint;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        // Any type other than "hinge" is read as a ball joint, unknown words included.
        if (Is(attribute[0], "name"))
            joint.name = ReadText(attribute[1]);
        else if (Is(attribute[0], "type"))
            joint.type = Is(attribute[1], "hinge") ? Old::Joint::Hinge : Old::Joint::Ball;
    }
    // Added while both sides are still empty; ReadGroupRef fills them in through the last joint,
    // and OnJointEnd checks the result.
    scene.models.GetLast().joints.Append(joint);
    PushHandlers(&QBZMLDocumentReader::OnJointChildStart, &QBZMLDocumentReader::OnJointEnd, "Joint");
}

void QBZMLDocumentReader::OnGroupChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Part"))
        ReadPart(attributes);
    else
        SkipChildren();
}

// The link numbers are only gathered in `read`, not acted on: they belong together in pairs and
// may come in any order, so FindLinkProblem can judge them only when the whole element has been
// seen. On a part whose list is still empty, materialID becomes entry 0, below the entries that
// ReadSubMaterial sets.
void QBZMLDocumentReader::ReadPartAttributes(const char** attributes, StorageScene::Part& part,
                                              PartAttributes& read)
{
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        const char* value = attribute[1];
        if (Is(name, "refID"))
            read.refID = ReadNumber(value);
        else if (Is(name, "designID"))
            part.designID = ReadNumber(value);
        else if (Is(name, "materialID"))
            part.materials.Append(ReadNumber(value));
        else if (Is(name, "flexRefID"))
            read.flexRefID = ReadNumber(value);
        else if (Is(name, "controlPoint"))
            read.controlPoint = ReadNumber(value);
        else if (Is(name, "assemblyRefID"))
            read.assemblyRefID = ReadNumber(value);
        else if (Is(name, "assemblyID"))
            read.assemblyID = ReadNumber(value);
        else if (Is(name, "name"))
            part.name = ReadText(value);
        else
            ReadTransformation(read.placement, name, value);
    }
}

void QBZMLDocumentReader::ReadPartChildren(StorageScene::Part& part)
{
    // The last open part is the one that SubMaterial and Decoration elements go to, until
    // OnPartEnd removes it. Handlers and open part are therefore pushed together and dropped
    // together.
    openParts.Append(RefPointer<Old::Part>(&part));
    PushHandlers(&QBZMLDocumentReader::OnPartChildStart, &QBZMLDocumentReader::OnPartEnd, "Part");
}

void QBZMLDocumentReader::OnPartEnd(const char* name)
{
    if (!Is(name, "Part"))
        return;
    if (!openParts.IsEmpty())
        openParts.RemoveLast();
    PopHandlers();
}

void QBZMLDocumentReader::OnPartChildStart(const char* name, const char** attributes)
{
    if (Is(name, "SubMaterial"))
        ReadSubMaterial(attributes);
    else if (Is(name, "Decoration"))
        ReadDecoration(attributes);
    else
        SkipChildren();
}

void QBZMLDocumentReader::ReadSubMaterial(const char** attributes)
{
    u32 surfaceID = 0;
    u32 materialID = 0;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "surfaceID"))
            surfaceID = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "materialID"))
            materialID = ReadNumber(attribute[1]);
    }
    // An element that lacks either number is ignored without a record. Surface 0 is ignored too,
    // so a SubMaterial cannot replace the material in entry 0.
    if (surfaceID == 0 || materialID == 0)
        return;
    // The material list grows to the surface number plus one entries.
    if (surfaceID >= ModelLoaderStorageScene::MaximumSurfaceCount)
    {
        Record(new ModelLoader::PartError(nullptr, ModelLoader::PartError::wrongMaterial));
        return;
    }
    BasicArray<u32>& materials = openParts.GetLast()->materials;
    // The list only grows: with {21} and material 5 for surface 3 it becomes {21, 0, 0, 5}. The
    // gaps hold 0 until another SubMaterial fills them, and a second one for the same surface
    // replaces the first.
    if (materials.GetSize() <= surfaceID)
        materials.Resize(surfaceID + 1, 0u);
    materials[surfaceID] = materialID;
}

void QBZMLDocumentReader::ReadDecoration(const char** attributes)
{
    Old::Decoration decoration;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "surfaceID"))
            decoration.surfaceID = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "decorationID"))
            decoration.decorationID = ReadNumber(attribute[1]);
    }
    // The decoration list of the new tree grows to the surface number plus one entries.
    if (decoration.surfaceID >= ModelLoaderStorageScene::MaximumSurfaceCount)
    {
        Record(new ModelLoader::PartError(nullptr, ModelLoader::PartError::wrongDecoration));
        return;
    }
    // Unlike a SubMaterial, a decoration may name surface 0, and several for one surface are all
    // kept, in file order.
    openParts.GetLast()->decorations.Append(decoration);
}

// Elements inside a joint are read as its children, whatever their depth.
void QBZMLDocumentReader::OnJointChildStart(const char* name, const char** attributes)
{
    // Nothing is pushed for a GroupRef, so its end arrives at OnJointEnd, which ignores it by its
    // name.
    if (Is(name, "GroupRef"))
        ReadGroupRef(attributes);
}

void QBZMLDocumentReader::ReadGroupRef(const char** attributes)
{
    Old::Joint& joint = scene.models.GetLast().joints.GetLast();
    // The first reference fills side 1, the second side 2, and a third is an error. A side counts
    // as filled only once its group is set, so a GroupRef without a groupRef attribute leaves the
    // next one to write to the same side.
    const bool firstSide = joint.rigid1.IsNull();
    if (!firstSide && !joint.rigid2.IsNull())
    {
        Record(new ModelLoader::JointError());
        return;
    }
    RefPointer<Old::Rigid>& rigid = firstSide ? joint.rigid1 : joint.rigid2;
    Vector3& a = firstSide ? joint.a1 : joint.a2;
    Vector3& z = firstSide ? joint.z1 : joint.z2;
    Vector3& t = firstSide ? joint.t1 : joint.t2;
    struct Target
    {
        const char* name;
        float* value;
    };
    const Target targets[] = {
        {"ax", &a.x}, {"ay", &a.y}, {"az", &a.z}, {"zx", &z.x}, {"zy", &z.y},
        {"zz", &z.z}, {"tx", &t.x}, {"ty", &t.y}, {"tz", &t.z},
    };
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "groupRef"))
        {
            // Only groups read so far can be found, so a joint that stands before one of its
            // groups in the file is recorded as an error.
            Old::Rigid* const* found = groups.Lookup(ReadNumber(attribute[1]));
            if (found == nullptr)
            {
                Record(new ModelLoader::JointError());
                return;
            }
            rigid = *found;
            continue;
        }
        for (const Target& target : targets)
        {
            if (Is(attribute[0], target.name))
                ReadFloat(attribute[1], *target.value);
        }
    }
    // Tested after all attributes, as the components come one at a time: (0.6, 0.8, 0) passes, (1,
    // 1, 0) does not. The joint stays in the model either way; only the record tells of the
    // problem.
    if (!IsUnitLength(a) || !IsUnitLength(z))
        Record(new ModelLoader::JointError());
}

void QBZMLDocumentReader::OnJointEnd(const char* name)
{
    if (!Is(name, "Joint"))
        return;
    const Old::Joint& joint = scene.models.GetLast().joints.GetLast();
    // Catches a joint with fewer than two references, and one whose two sides name the same group.
    if (joint.rigid1.IsNull() || joint.rigid2.IsNull() || joint.rigid1.Get() == joint.rigid2.Get())
        Record(new ModelLoader::JointError());
    PopHandlers();
}

u32 QBZMLDocumentReader::FindLinkProblem(const PartAttributes& read)
{
    using PartError = ModelLoader::PartError;
    // The members of a pair must be given together or not at all. An assemblyID of 0 counts as not
    // given, so assemblyRefID 2 with assemblyID 0 is a problem, whereas a reference number of 0 is
    // a valid one.
    if ((read.assemblyRefID != Absent) != (read.assemblyID != 0))
        return PartError::assembly;
    if ((read.flexRefID != Absent) != (read.controlPoint != Absent))
        return PartError::flex;
    // The control-point list grows to the number plus one entries.
    if (read.controlPoint != Absent && read.controlPoint >= ModelLoaderStorageScene::MaximumControlPointCount)
        return PartError::flex;
    // Here the value means that no problem was found; it is to be compared before the result is
    // used as a PartError code.
    return Absent;
}

// A later part of the same control point takes its place over.
void QBZMLDocumentReader::AttachToFlex(Old::Part& part, u32 flexRefID, u32 controlPoint)
{
    // The first part with a flexRefID creates the element, and later ones join it. The parts hold
    // it by counted reference, while `flexes`, `newFlexes` and its own list of parts hold plain
    // pointers, so it lives only as long as some part refers to it.
    Old::Flex* const* found = flexes.Lookup(flexRefID);
    if (found != nullptr)
        part.flex = *found;
    else
    {
        part.flex = Make<Old::Flex>(part.designID);
        newFlexes.Append(part.flex.Get());
        flexes[flexRefID] = part.flex.Get();
    }
    BasicArray<Old::Part*>& controlPoints = part.flex->parts;
    // Parts may come in any order: if control point 2 is first, the list is null, null, part, and
    // the gaps wait for their parts. The number must have passed FindLinkProblem, since the list
    // is sized by it.
    if (controlPoints.GetSize() <= controlPoint)
        controlPoints.Resize(controlPoint + 1, nullptr);
    controlPoints[controlPoint] = &part;
}

// An assembly keeps the design number its first part gave it.
void QBZMLDocumentReader::AttachToAssembly(Old::Part& part, u32 assemblyRefID, u32 assemblyID)
{
    Old::Assembly* const* found = assemblies.Lookup(assemblyRefID);
    if (found != nullptr)
        part.assembly = *found;
    else
    {
        // As with a flexible element, only the parts keep the assembly alive; the map and the
        // assembly's list of parts do not count as holders.
        part.assembly = Make<Old::Assembly>(assemblyID);
        assemblies[assemblyRefID] = part.assembly.Get();
    }
    part.assembly->parts.Append(&part);
}

bool QBZMLDocumentReader::CheckFlexibleElements() const
{
    // Meaningful only after the whole document has been read, since until then a gap may still be
    // filled.
    for (const Old::Flex* flex : newFlexes)
    {
        if (flex->parts.IsEmpty())
            continue;
        const Old::Part* first = flex->parts[0];
        if (first == nullptr)
            return false;
        for (const Old::Part* part : flex->parts)
        {
            // A null is a control point that no part took. The parts must also share one assembly
            // object, or all have none; two assemblies with the same design number are still
            // different.
            if (part == nullptr || part->assembly.Get() != first->assembly.Get())
                return false;
        }
    }
    return true;
}

} // namespace VARO
