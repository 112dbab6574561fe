/*
 * Reads a version 4 QBZML document into a StorageScene in one pass over the events of the expat
 * parser. Context keeps a stack of handler pairs: the pair on top gets the events, and an element
 * whose children matter pushes a pair that its end tag pops again. Links are resolved through maps
 * from reference IDs to the objects read so far, so a target has to stand in the file before the
 * links to it. A recorded error does not stop the parse, apart from a root of another version, but
 * it makes ReadStorageScene fail.
 */
#include "Connectivity/ModelIO/ModelLoaderQBZML4.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Base/Pair.h"
#include "Base/TextEncoding.h"
#include "Base/Version.h"
#include "BrickDatabase/AxisAngleTransformation.h"
#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Resources/ExpatParser.h"

#include <cmath>

namespace VARO {

namespace {

using Old = StorageScene;
using New = StorageScene2;

// A reference ID of this value counts as absent.
constexpr u32 Absent = 0xFFFFFFFF;
// How far the length of a joint's axis may be from 1: a vector of length 1.00002 is refused.
constexpr float UnitLengthTolerance = 0.00001f;

bool Is(const char* name, const char* expected)
{
    return StrCmp(name, expected) == 0;
}

u32 ReadNumber(const char* value)
{
    return StrToUInt32(value, nullptr, 10);
}

// A value that is not finite leaves the target as it was: a model holds no infinite or
// undefined coordinates.
void ReadFloat(const char* value, float& target)
{
    const float parsed = StrToFloat(value, nullptr);
    if (std::isfinite(parsed))
        target = parsed;
}

// Expat hands text over as UTF-8 whatever the encoding of the file, so names are decoded from
// that.
String ReadText(const char* value)
{
    return DecodeString(TextEncoding::UTF8, value, StrLen(value));
}

// False for a name that is not one of the transformation attributes, and for a value that
// is not finite, which leaves the placement as it was.
bool ReadTransformation(AxisAngleTransformation& placement, const char* name, const char* value)
{
    // Attributes that the callers do not know end up here too, through the last branch of their
    // loops. They ignore the result, so such an attribute simply has no effect.
    if (!std::isfinite(StrToFloat(value, nullptr)))
        return false;
    return ReadTransformationAttribute(placement, name, value);
}

bool IsUnitLength(const Vector3& vector)
{
    return std::fabs(vector.GetLength() - 1.0f) < UnitLengthTolerance;
}

// Parts of these designs were placed 0.8 further along their own x axis by brick sets
// before the version given.
struct PlacementFix
{
    // Compared after the design fixes have run, so this is the current design number and not an
    // outdated one.
    u32 designID;
    // Exclusive: with 38.3 given here, a part from brick set 38.2 is moved and one from 38.3 is
    // not.
    Version before;
};

constexpr PlacementFix PlacementFixes[] = {
    {30363, {38, 0, 0, 0}},
    {30499, {38, 0, 0, 0}},
    {2460, {38, 3, 0, 0}},
    {3788, {39, 0, 0, 0}},
};

// A design number to replace when a part is read: 46212 becomes 2454.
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

// The state of one read, handed the parser's events.
class ModelLoaderQBZML4::Context final : private ExpatParser::Handler
{
public:
    // Keeps references to the loader and the scene, so both must outlive the context.
    Context(ModelLoaderQBZML4& owner, StorageScene& target, u32 loadOptions)
        : scene(target), options(loadOptions), loader(owner)
    {
    }

    // False when the text is not well-formed XML, unless the read was given up at a root
    // of another version (which is recorded).
    bool Parse(const AString& text);
    // Lets the caller tell a stop ordered by OnRootStart from broken XML, so that no parser error
    // is added to the version error.
    bool WasRootRefused() const { return rootRefused; }
    // A document with a root of another name is skipped without a record; this is what tells it
    // from an empty model.
    bool IsRootFound() const { return rootCount != 0; }
    // Every flexible element has a part for each control point up to its highest, all in
    // the assembly of the first or all in none.
    bool CheckFlexibleElements() const;

private:
    using StartHandler = void (Context::*)(const char* name, const char** attributes);
    using EndHandler = void (Context::*)(const char* name);

    // An element whose children are being read: who reads them and who reads its end.
    struct Handlers
    {
        // Receives the start tags that arrive while the pair is on top.
        StartHandler start;
        // Receives the end tags that arrive while the pair is on top, including those of child
        // elements that pushed no pair of their own.
        EndHandler end;
        // The element that pushed the pair; end handlers that test names compare with it.
        const char* element;
    };

    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char* bytes, int length) override;

    // The element name is kept as a pointer and not copied, so callers pass string literals.
    void PushHandlers(StartHandler start, EndHandler end, const char* element = "");
    void PopHandlers();
    // Ignores the element just started with all it contains.
    void Skip() { PushHandlers(&Context::OnSkipStart, &Context::OnSkipEnd); }
    void Record(ModelLoader::Error* record) { loader.RecordError(record); }

    void OnRootStart(const char* name, const char** attributes);
    // The bottom pair serves the whole document, so there is nothing to pop.
    void OnRootEnd(const char*) {}
    void OnQBZMLChildStart(const char* name, const char** attributes);
    void OnMetaChildStart(const char* name, const char** attributes);
    void OnMetaEntryChildStart(const char* name, const char** attributes);
    void OnMetaEntryEnd(const char* name);
    void OnCamerasChildStart(const char* name, const char** attributes);
    void OnSceneChildStart(const char* name, const char** attributes);
    void OnModelChildStart(const char* name, const char** attributes);
    void OnGroupChildStart(const char* name, const char** attributes);
    void OnPartChildStart(const char* name, const char** attributes);
    void OnJointChildStart(const char* name, const char** attributes);
    void OnJointEnd(const char* name);
    void OnBuildingInstructionsChildStart(const char* name, const char** attributes);
    void OnBuildingInstructionChildStart(const char* name, const char** attributes);
    void OnStepChildStart(const char* name, const char** attributes);
    void OnStepEnd(const char* name);
    void OnSkipStart(const char* name, const char** attributes);
    void OnSkipEnd(const char* name);
    // Pops at the end tag of the element that pushed the pair; ignores other end tags.
    void OnElementEnd(const char* name);

    void ReadScene(const char** attributes);
    void ReadCamera(const char** attributes);
    void ReadGroup(const char** attributes);
    void ReadJoint(const char** attributes);
    void ReadPart(const char** attributes);
    void ReadSubMaterial(const char** attributes);
    void ReadDecoration(const char** attributes);
    void ReadGroupRef(const char** attributes);
    void ReadStep(const char** attributes, BasicArray<RefPointer<Old::BIStep>>& steps);
    void ReadPartRef(const char** attributes);
    // The camera a "cameraRefID" names, or null (recorded unless the options say not to).
    StorageScene2::Camera* FindInstructionCamera(const char* value);
    void ApplyHotFixes(StorageScene::Part& part) const;

    // A model is appended before its children are read, so the one being read is the last.
    Old::Model& CurrentModel() { return scene.models.GetLast(); }
    // Valid only while the children of a stored part are read. A refused part is never appended
    // and pushes no handlers, so its children do not get this far.
    Old::Part& CurrentPart() { return *CurrentModel().rigids.GetLast()->parts.GetLast(); }

    StorageScene& scene;
    const u32 options;
    ModelLoaderQBZML4& loader;
    // Set only while Parse runs, for the handlers that stop the parser or switch character data on
    // and off.
    ExpatParser* parser = nullptr;
    u32 rootCount = 0;
    bool rootRefused = false;
    // Comes from the BrickSet entry of Meta, which therefore has to precede the parts it is meant
    // to correct. Major 0 means that no version is known.
    Version brickSetVersion{0, 0, 0, 0};
    // The steps now open, outermost first. The last one takes the part references and nested steps
    // that follow.
    BasicDeque<Old::BIStep*> stepStack;
    // In the tables of cameras, groups and parts a repeated ID replaces the entry: later links go
    // to the newest object, while links already made keep the earlier one.
    BasicMap<u32, New::Camera*> cameras;
    BasicMap<u32, Old::Rigid*> groups;
    BasicMap<u32, Old::Part*> parts;
    // Here and in the table of flexible elements a repeated ID is the normal case: it adds the
    // part to the object already made.
    BasicMap<u32, Old::Assembly*> assemblies;
    BasicMap<u32, Old::Flex*> flexes;
    // Lists each flexible element once, for the check that follows the parse.
    BasicArray<Old::Flex*> newFlexes;
    BasicDeque<Handlers> handlers;
};

bool ModelLoaderQBZML4::Context::Parse(const AString& text)
{
    ExpatParser expat(*this);
    parser = &expat;
    // Text counts only inside a meta entry, which switches it on, so the whitespace between
    // elements is not delivered elsewhere.
    expat.SetCharacterDataWanted(false);
    // Has to come before the parse, because the event methods use the top pair without testing for
    // an empty stack.
    PushHandlers(&Context::OnRootStart, &Context::OnRootEnd);
    const bool parsed = expat.Parse(text);
    // The parser is local to this method, so the pointer must not outlast it.
    parser = nullptr;
    return parsed;
}

bool ModelLoaderQBZML4::Context::CheckFlexibleElements() const
{
    for (const Old::Flex* flex : newFlexes)
    {
        if (flex->parts.IsEmpty())
            continue;
        const Old::Part* first = flex->parts[0];
        // The part at control point 0 supplies the assembly that the others are compared with, so
        // it cannot be missing.
        if (first == nullptr)
            return false;
        for (const Old::Part* part : flex->parts)
        {
            // Null marks a number that no part claimed: parts for control points 0 and 2 alone
            // leave entry 1 null, and the check fails. Without assemblies both sides of the
            // comparison are null and therefore equal.
            if (part == nullptr || part->assembly.Get() != first->assembly.Get())
                return false;
        }
    }
    return true;
}

// The handler may push or pop pairs while it runs, so the stack is not used again after the call.
void ModelLoaderQBZML4::Context::OnStartElement(const char* name, const char** attributes)
{
    (this->*handlers.GetLast().start)(name, attributes);
}

void ModelLoaderQBZML4::Context::OnEndElement(const char* name)
{
    (this->*handlers.GetLast().end)(name);
}

// Expat may deliver one text in several pieces, so each is appended to what is there. The entry
// meant is the last, because OnMetaChildStart appends it before it switches text on.
void ModelLoaderQBZML4::Context::OnCharacterData(const char* bytes, int length)
{
    if (!scene.metas.IsEmpty() && length > 0)
        scene.metas.GetLast().value.Append(DecodeString(TextEncoding::UTF8, bytes, static_cast<u32>(length)));
}

void ModelLoaderQBZML4::Context::PushHandlers(StartHandler start, EndHandler end, const char* element)
{
    handlers.Append(Handlers{start, end, element});
}

// The document-level pair stays at the bottom whatever the document holds.
void ModelLoaderQBZML4::Context::PopHandlers()
{
    if (handlers.GetSize() > 1)
        handlers.RemoveLast();
}

// Each nested element pushes one more pair and its end tag pops one. A skipped element with one
// child pushes two pairs and pops two, so the skip ends exactly at its own end tag.
void ModelLoaderQBZML4::Context::OnSkipStart(const char*, const char**)
{
    Skip();
}

// Needs no comparison of names, since every element started under a skip pair has pushed its own.
void ModelLoaderQBZML4::Context::OnSkipEnd(const char*)
{
    PopHandlers();
}

// The comparison is needed because an element that pushed no pair, such as a Camera, sends its end
// tag to its parent's pair, which has to stay.
void ModelLoaderQBZML4::Context::OnElementEnd(const char* name)
{
    if (Is(name, handlers.GetLast().element))
        PopHandlers();
}

// Takes an element at document level. One with another name is skipped whole, which leaves the
// root count at zero for the caller to find.
void ModelLoaderQBZML4::Context::OnRootStart(const char* name, const char** attributes)
{
    if (!Is(name, "QBZML"))
    {
        Skip();
        return;
    }
    ++rootCount;
    Version found{0, 0, 0, 0};
    // Expat passes names and values in turn and ends the list with a null pointer, hence the steps
    // of two.
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "versionMajor"))
            found.major = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "versionMinor"))
            found.minor = ReadNumber(attribute[1]);
    }
    // Major and minor both have to match, so 4.1 is refused as well as 3.0. A number that is not
    // given counts as 0.
    const Version expected{4, 0, 0, 0};
    if (found != expected)
    {
        Record(new ModelLoader::VersionError(expected, found));
        // Nothing of another version is read, so the rest need not be parsed.
        rootRefused = true;
        parser->Stop("the model is of another version");
        return;
    }
    PushHandlers(&Context::OnQBZMLChildStart, &Context::OnElementEnd, "QBZML");
}

// The order of the sections matters, since links are resolved when they are met: Cameras before
// Scene, and both before BuildingInstructions.
void ModelLoaderQBZML4::Context::OnQBZMLChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Meta"))
        PushHandlers(&Context::OnMetaChildStart, &Context::OnElementEnd, "Meta");
    else if (Is(name, "Cameras"))
        PushHandlers(&Context::OnCamerasChildStart, &Context::OnElementEnd, "Cameras");
    else if (Is(name, "Scene"))
        ReadScene(attributes);
    else if (Is(name, "BuildingInstructions"))
        PushHandlers(&Context::OnBuildingInstructionsChildStart, &Context::OnElementEnd, "BuildingInstructions");
    else
        Skip();
}

// Each child of "Meta" is one entry: its name, its attributes and its text.
void ModelLoaderQBZML4::Context::OnMetaChildStart(const char* name, const char** attributes)
{
    New::Meta entry;
    entry.name = String(name);
    const bool isBrickSet = Is(name, "BrickSet");
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        entry.AddAttribute(String(attribute[0]), String(attribute[1]));
        // The version is kept as an ordinary attribute of the entry and is also parsed, because
        // ApplyHotFixes compares it.
        if (isBrickSet && Is(attribute[0], "version"))
        {
            u32 position = 0;
            FromString(brickSetVersion, String(attribute[1]), position);
        }
    }
    scene.metas.Append(entry);
    // No element name is given, as an entry may have any name. Children push skip pairs of their
    // own, so the next end tag to reach this pair is the entry's.
    PushHandlers(&Context::OnMetaEntryChildStart, &Context::OnMetaEntryEnd);
    parser->SetCharacterDataWanted(true);
}

// Text after an element nested in an entry is not the entry's.
void ModelLoaderQBZML4::Context::OnMetaEntryChildStart(const char*, const char**)
{
    // Stays off until the next entry starts: an entry that holds ab, a nested element and then cd
    // keeps only ab.
    parser->SetCharacterDataWanted(false);
    Skip();
}

void ModelLoaderQBZML4::Context::OnMetaEntryEnd(const char*)
{
    parser->SetCharacterDataWanted(false);
    PopHandlers();
}

void ModelLoaderQBZML4::Context::OnCamerasChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Camera"))
        ReadCamera(attributes);
    else
        Skip();
}

void ModelLoaderQBZML4::Context::ReadCamera(const char** attributes)
{
    RefPointer<New::Camera> camera(new New::Camera());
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
    // Without an ID nothing could refer to the camera, and here, unlike for a group, that is an
    // error.
    if (refID == Absent)
    {
        Record(new ModelLoader::CameraError(ModelLoader::CameraError::missingRefID));
        return;
    }
    // Attributes may come in any order, so the matrix is built only once all of them have been
    // read.
    camera->transformation = placement.ToMatrix();
    // The map holds a bare pointer; the scene's list keeps the camera alive.
    cameras[refID] = camera.Get();
    scene.cameras.Append(camera);
}

// A camera that is not found fails the read in the end, but the models are still read, so that
// their errors are recorded as well.
void ModelLoaderQBZML4::Context::ReadScene(const char** attributes)
{
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (!Is(attribute[0], "cameraRefID"))
            continue;
        New::Camera* const* found = cameras.Lookup(ReadNumber(attribute[1]));
        if (found != nullptr)
            scene.camera = *found;
        else
            Record(new ModelLoader::CameraError(ModelLoader::CameraError::nonExistingCamera));
    }
    PushHandlers(&Context::OnSceneChildStart, &Context::OnElementEnd, "Scene");
}

void ModelLoaderQBZML4::Context::OnSceneChildStart(const char* name, const char** attributes)
{
    if (!Is(name, "Model"))
    {
        Skip();
        return;
    }
    Old::Model model;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "name"))
            model.name = ReadText(attribute[1]);
    }
    scene.models.Append(model);
    PushHandlers(&Context::OnModelChildStart, &Context::OnElementEnd, "Model");
}

// With LoadSkipJoints set, a joint is skipped with its content, so mistakes inside it cannot fail
// the read.
void ModelLoaderQBZML4::Context::OnModelChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Group"))
        ReadGroup(attributes);
    else if (Is(name, "Joint") && (options & ModelLoader::LoadSkipJoints) == 0)
        ReadJoint(attributes);
    else
        Skip();
}

void ModelLoaderQBZML4::Context::ReadGroup(const char** attributes)
{
    RefPointer<Old::Rigid> group(new Old::Rigid());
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
    group->transformation = placement.ToMatrix();
    // Without an ID no joint can name the group; that is no error.
    if (refID != Absent)
        groups[refID] = group.Get();
    CurrentModel().rigids.Append(group);
    PushHandlers(&Context::OnGroupChildStart, &Context::OnElementEnd, "Group");
}

// The type hinge gives a hinge and any other value a ball joint; without the attribute the joint
// keeps its default type. Both sides are filled later, from the GroupRef children.
void ModelLoaderQBZML4::Context::ReadJoint(const char** attributes)
{
    Old::Joint joint;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "name"))
            joint.name = ReadText(attribute[1]);
        else if (Is(attribute[0], "type"))
            joint.type = Is(attribute[1], "hinge") ? Old::Joint::Hinge : Old::Joint::Ball;
    }
    CurrentModel().joints.Append(joint);
    PushHandlers(&Context::OnJointChildStart, &Context::OnJointEnd, "Joint");
}

void ModelLoaderQBZML4::Context::OnGroupChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Part"))
        ReadPart(attributes);
    else
        Skip();
}

// Collects all attributes, then checks them together, and links the part to its flexible element,
// assembly and group only when no check can fail any more. A refused part thus leaves nothing
// behind but its error record.
void ModelLoaderQBZML4::Context::ReadPart(const char** attributes)
{
    RefPointer<Old::Part> part(new Old::Part());
    u32 refID = Absent;
    u32 flexRefID = Absent;
    u32 controlPoint = Absent;
    u32 assemblyRefID = Absent;
    // Zero means no assembly here, whereas a reference ID is missing only when it equals Absent;
    // an assemblyRefID of 0 is valid.
    u32 assemblyID = 0;
    AxisAngleTransformation placement;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const char* name = attribute[0];
        const char* value = attribute[1];
        if (Is(name, "refID"))
            refID = ReadNumber(value);
        else if (Is(name, "designID"))
            part->designID = ReadNumber(value);
        else if (Is(name, "materialID"))
            part->materials.Append(ReadNumber(value));
        else if (Is(name, "itemNos"))
            part->itemNos = String(value);
        else if (Is(name, "flexRefID"))
            flexRefID = ReadNumber(value);
        else if (Is(name, "controlPoint"))
            controlPoint = ReadNumber(value);
        else if (Is(name, "assemblyRefID"))
            assemblyRefID = ReadNumber(value);
        else if (Is(name, "assemblyID"))
            assemblyID = ReadNumber(value);
        else if (Is(name, "name"))
            part->name = ReadText(value);
        else
            ReadTransformation(placement, name, value);
    }

    using PartError = ModelLoader::PartError;
    // Absent also stands for no problem found. The first check that fails decides which problem is
    // recorded.
    u32 problem = Absent;
    // Attributes that belong together must both be given or both be missing: an assemblyRefID
    // without an assemblyID is refused, and so is a flexRefID without a controlPoint.
    if (refID == Absent)
        problem = PartError::missingRefID;
    else if (part->materials.GetSize() != 1)
        problem = PartError::notOneMaterial;
    else if ((assemblyRefID != Absent) != (assemblyID != 0))
        problem = PartError::assembly;
    else if ((flexRefID != Absent) != (controlPoint != Absent))
        problem = PartError::flex;
    // The control-point list grows to the number plus one entries.
    else if (controlPoint != Absent && controlPoint >= MaximumControlPointCount)
        problem = PartError::flex;
    if (problem != Absent)
    {
        // The dropped part's children reach the group, which skips them.
        Record(new PartError(nullptr, problem));
        // No handlers have been pushed, so the part's end tag reaches the group's pair, which
        // ignores it.
        return;
    }

    part->transformation = placement.ToMatrix();
    if (flexRefID != Absent)
    {
        // The first part to name the ID creates the flexible element and gives it its design
        // number; later parts join it.
        Old::Flex* const* found = flexes.Lookup(flexRefID);
        if (found != nullptr)
            part->flex = *found;
        else
        {
            part->flex = new Old::Flex(part->designID);
            newFlexes.Append(part->flex.Get());
            flexes[flexRefID] = part->flex.Get();
        }
        BasicArray<Old::Part*>& controlPoints = part->flex->parts;
        // Parts may come in any order. If control point 2 comes first, the list gets three
        // entries, with 0 and 1 null until their parts arrive; CheckFlexibleElements finds those
        // that never do.
        if (controlPoints.GetSize() <= controlPoint)
            controlPoints.Resize(controlPoint + 1, nullptr);
        // A later part with the same control point takes over the entry.
        controlPoints[controlPoint] = part.Get();
    }
    if (assemblyID != 0)
    {
        // The part that names the assembly first also gives it its number; the assemblyID of a
        // later part is not compared with it.
        Old::Assembly* const* found = assemblies.Lookup(assemblyRefID);
        if (found != nullptr)
            part->assembly = *found;
        else
        {
            part->assembly = new Old::Assembly(assemblyID);
            assemblies[assemblyRefID] = part->assembly.Get();
        }
        part->assembly->parts.Append(part.Get());
    }
    // Needs the transformation set above, since a placement fix changes it.
    ApplyHotFixes(*part);
    parts[refID] = part.Get();
    CurrentModel().rigids.GetLast()->parts.Append(part);
    PushHandlers(&Context::OnPartChildStart, &Context::OnElementEnd, "Part");
}

// Only files that name the brick set they were built with are corrected.
void ModelLoaderQBZML4::Context::ApplyHotFixes(StorageScene::Part& part) const
{
    if (brickSetVersion.major == 0)
        return;
    for (const DesignFix& fix : DesignFixes)
    {
        if (part.designID == fix.outdated)
            part.designID = fix.current;
    }
    for (const PlacementFix& fix : PlacementFixes)
    {
        if (part.designID == fix.designID && brickSetVersion < fix.before)
        {
            Matrix3D shift;
            shift.SetTranslationMatrix(Vector3(-0.8f, 0.0f, 0.0f));
            part.transformation *= shift;
        }
    }
}

void ModelLoaderQBZML4::Context::OnPartChildStart(const char* name, const char** attributes)
{
    if (Is(name, "SubMaterial"))
        ReadSubMaterial(attributes);
    else if (Is(name, "Decoration"))
        ReadDecoration(attributes);
    else
        Skip();
}

void ModelLoaderQBZML4::Context::ReadSubMaterial(const char** attributes)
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
    // Entry 0 holds the material given on the part itself, so a sub-material for surface 0 is
    // passed over without an error, as is one without a material.
    if (surfaceID == 0 || materialID == 0)
        return;
    // Bounds the list, which grows to the surface number plus one entries.
    if (surfaceID >= MaximumSurfaceCount)
    {
        Record(new ModelLoader::PartError(nullptr, ModelLoader::PartError::wrongMaterial));
        return;
    }
    BasicArray<u32>& materials = CurrentPart().materials;
    // Surfaces in between get 0: a part with one material and a sub-material for surface 3 ends up
    // with four entries, of which 1 and 2 are 0.
    if (materials.GetSize() <= surfaceID)
        materials.Resize(surfaceID + 1, 0u);
    materials[surfaceID] = materialID;
}

// Unlike ReadSubMaterial, this keeps an entry for surface 0.
void ModelLoaderQBZML4::Context::ReadDecoration(const char** attributes)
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
    if (decoration.surfaceID >= MaximumSurfaceCount)
    {
        Record(new ModelLoader::PartError(nullptr, ModelLoader::PartError::wrongDecoration));
        return;
    }
    CurrentPart().decorations.Append(decoration);
}

// Elements inside a joint are read as its children, whatever their depth.
void ModelLoaderQBZML4::Context::OnJointChildStart(const char* name, const char** attributes)
{
    if (Is(name, "GroupRef"))
        ReadGroupRef(attributes);
}

// Fills the first side of the joint that has no group yet, so the first reference goes to side 1
// and the second to side 2; a third, once both are filled, is an error.
void ModelLoaderQBZML4::Context::ReadGroupRef(const char** attributes)
{
    Old::Joint& joint = CurrentModel().joints.GetLast();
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
    // Ties the attribute names to the side chosen above, so that one loop serves both: tx is
    // written to t1.x for the first side and to t2.x for the second.
    const Target targets[] = {
        {"ax", &a.x}, {"ay", &a.y}, {"az", &a.z}, {"zx", &z.x}, {"zy", &z.y},
        {"zz", &z.z}, {"tx", &t.x}, {"ty", &t.y}, {"tz", &t.z},
    };
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "groupRef"))
        {
            // Finds only groups already read, so a joint has to follow the groups it names.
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
    // Tested after the loop, when all the coordinates are in. An axis that the file leaves out is
    // judged by its default value.
    if (!IsUnitLength(a) || !IsUnitLength(z))
        Record(new ModelLoader::JointError());
}

void ModelLoaderQBZML4::Context::OnJointEnd(const char* name)
{
    // Elements inside a joint push no pair, so their end tags arrive here too and must not close
    // it.
    if (!Is(name, "Joint"))
        return;
    const Old::Joint& joint = CurrentModel().joints.GetLast();
    // A joint needs a group on each side, and two different ones.
    if (joint.rigid1.IsNull() || joint.rigid2.IsNull() || joint.rigid1.Get() == joint.rigid2.Get())
        Record(new ModelLoader::JointError());
    PopHandlers();
}

void ModelLoaderQBZML4::Context::OnBuildingInstructionsChildStart(const char* name, const char** attributes)
{
    if (!Is(name, "BuildingInstruction"))
    {
        Skip();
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
    // Has to be in the list before its children are read, because their steps are added to the
    // last instruction there.
    scene.buildingInstructions.Append(instruction);
    PushHandlers(&Context::OnBuildingInstructionChildStart, &Context::OnElementEnd, "BuildingInstruction");
}

// A step met here is not inside another one, so it joins the instruction's own list.
void ModelLoaderQBZML4::Context::OnBuildingInstructionChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Step"))
        ReadStep(attributes, scene.buildingInstructions.GetLast().steps);
    else
        Skip();
}

void ModelLoaderQBZML4::Context::OnStepChildStart(const char* name, const char** attributes)
{
    if (Is(name, "Step"))
        ReadStep(attributes, stepStack.GetLast()->steps);
    else if (Is(name, "PartRef"))
        ReadPartRef(attributes);
    else
        Skip();
}

// The list passed in is the one that the new step joins: the instruction's own or that of the
// enclosing step.
void ModelLoaderQBZML4::Context::ReadStep(const char** attributes, BasicArray<RefPointer<StorageScene::BIStep>>& steps)
{
    // Bounds the depth of the step tree. A step beyond the limit is skipped with its content and
    // never enters stepStack, so its end tag does not reach OnStepEnd.
    if (stepStack.GetSize() >= MaximumNestingDepth)
    {
        Record(new ModelLoader::ContentError(ModelLoader::ContentError::nestingTooDeep));
        Skip();
        return;
    }
    RefPointer<Old::BIStep> step(new Old::BIStep());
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
    // The list keeps the step alive; the stack only points to it until its end tag.
    steps.Append(step);
    stepStack.Append(step.Get());
    PushHandlers(&Context::OnStepChildStart, &Context::OnStepEnd, "Step");
}

// Undoes both pushes of ReadStep. The two stacks have to shrink together, or later references
// would be added to the wrong step. End tags of PartRef elements arrive here as well and change
// nothing.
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
    // A missing partRefID is looked up as Absent, which ReadPart never stores, so it fails like an
    // unknown ID.
    Old::Part* const* found = parts.Lookup(partRefID);
    if (found == nullptr)
    {
        Record(new ModelLoader::BIError(ModelLoader::BIError::nonExistingPart));
        return;
    }
    Old::BIPart shown;
    shown.part = *found;
    shown.exploded = exploded;
    // The placement counts only for an exploded part; otherwise the default transformation stays,
    // whatever the attributes say.
    if (exploded)
        shown.transformation = placement.ToMatrix();
    stepStack.GetLast()->parts.Append(shown);
}

StorageScene2::Camera* ModelLoaderQBZML4::Context::FindInstructionCamera(const char* value)
{
    New::Camera* const* found = cameras.Lookup(ReadNumber(value));
    if (found != nullptr)
        return *found;
    // The option decides only whether a missing camera is an error that fails the read; the result
    // is null either way.
    if ((options & ModelLoader::LoadQuietInstructionCameras) == 0)
        Record(new ModelLoader::BIError(ModelLoader::BIError::nonExistingCamera));
    return nullptr;
}

ModelLoaderQBZML4::ModelLoaderQBZML4() = default;

ModelLoaderQBZML4::~ModelLoaderQBZML4() = default;

// Clears the scene and the errors first, so the same loader can read again. The context writes
// straight into the scene, which may therefore hold part of a model after a failure.
bool ModelLoaderQBZML4::ReadStorageScene(const AString& text, StorageScene& scene, u32 options)
{
    scene.Clear();
    ResetErrors();
    Context context(*this, scene, options);
    if (!context.Parse(text))
    {
        if (!context.WasRootRefused())
            RecordError(new ParserError());
        return false;
    }
    // An error recorded during the parse fails the read even though the XML was well-formed and
    // reading went on after it.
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
