/*
 * Fills a primitive from its XML text, driven by expat's element events. Parse runs expat over the
 * whole text; StartElement checks each known element against `state`, then stores its attributes
 * or enters a section, and EndElement leaves the section again. Data for a bone goes through
 * GetTargetBone, which follows `currentBone`. Path points and custom grids stand in element text,
 * which is collected between the start and end events and read at the end. The first thing that
 * does not fit is reported through `refusal`, after which further events are ignored and Parse
 * returns false, with the primitive possibly half filled.
 */
#include "BrickDatabase/PrimitiveReader.h"

#include "Base/CString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFactory.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/PlanarCompatibilityTable.h"


#include <climits>
#include <cstring>

namespace VARO {

namespace {

constexpr u32 FlexCheckValueCount = 3;
// Ball fields of this type and above have their "flexAttributes" read; for lower types the
// attribute is ignored.
constexpr u32 FirstFlexibleBallType = 999000;
// Storage position for each of the tensor's nine values in turn. Positions 3 and 7 are skipped, so
// the fourth value goes to position 4.
constexpr u32 InertiaTensorPositions[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

bool NameIs(const char* name, const char* expected)
{
    return std::strcmp(name, expected) == 0;
}

// Expat passes attributes as one array of alternating names and values, ended by a null name. The
// result points into that array's text and lasts only as long as the start event. Null means the
// attribute is absent.
const char* FindAttributePrimitiveReader(const char** attributes, const char* name)
{
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
    {
        if (NameIs(pair[0], name))
            return pair[1];
    }
    return nullptr;
}

// Text that is no number reads as 0, as the format wants.
u32 ToUInt(const char* text)
{
    return StrToUInt32(text, nullptr, 10);
}

float ToFloat(const char* text)
{
    return StrToFloat(text, nullptr);
}

// The fallback stands in for an absent attribute only; one that is present but holds no number
// gives 0.
u32 GetUInt(const char** attributes, const char* name, u32 fallback = 0)
{
    const char* value = FindAttributePrimitiveReader(attributes, name);
    return value ? ToUInt(value) : fallback;
}

float GetFloat(const char** attributes, const char* name, float fallback = 0.0f)
{
    const char* value = FindAttributePrimitiveReader(attributes, name);
    return value ? ToFloat(value) : fallback;
}

// "ax", "ay", "az", "tx", "ty", "tz" or "angle": checked by hand, since most elements carry
// more other attributes than these and every name would otherwise be compared seven times.
bool IsTransformationName(const char* name)
{
    // The tests run left to right and stop at the first mismatch, so a name of one letter is not
    // read beyond its terminator. "type" drops out at its third letter.
    if ((name[0] == 'a' || name[0] == 't') && name[1] >= 'x' && name[1] <= 'z' && name[2] == '\0')
        return true;
    return name[0] == 'a' && NameIs(name, "angle");
}

// Attributes with other names are passed over, and the matrix is made after the last one.
Matrix3D GetTransformation(const char** attributes)
{
    AxisAngleTransformation record;
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
    {
        if (IsTransformationName(pair[0]))
            ReadTransformationAttribute(record, pair[0], pair[1]);
    }
    return record.ToMatrix();
}

// One attribute of a connectivity element into the creation values; false for a name no
// field kind reads. The transformation is read apart.
bool ReadFieldAttribute(const char* name, const char* value, ConnectionFieldFactory::CreateArgs& args,
                        const char*& flexAttributes)
{
    // The first letter picks the candidates, so a name costs at most two string comparisons. Case
    // matters: 'l' leads to "length", 'L' to the limits, and likewise 'f' and 'F'.
    switch (name[0])
    {
    case 't':
        if (!NameIs(name, "type"))
            return false;
        args.type = ToUInt(value);
        return true;
    case 'w':
        if (!NameIs(name, "width"))
            return false;
        args.width = ToUInt(value);
        return true;
    case 'h':
        if (!NameIs(name, "height"))
            return false;
        args.height = ToUInt(value);
        return true;
    case 'l':
        if (!NameIs(name, "length"))
            return false;
        args.length = ToFloat(value);
        return true;
    case 's':
        if (!NameIs(name, "startCapped"))
            return false;
        args.startCapped = ToUInt(value) != 0;
        return true;
    case 'e':
        if (!NameIs(name, "endCapped"))
            return false;
        args.endCapped = ToUInt(value) != 0;
        return true;
    case 'g':
        if (!NameIs(name, "grabbing"))
            return false;
        args.grabbing = ToUInt(value) != 0;
        return true;
    case 'r':
        if (!NameIs(name, "requireGrabbing"))
            return false;
        args.requireGrabbing = ToUInt(value) != 0;
        return true;
    case 'o':
        if (!NameIs(name, "oriented"))
            return false;
        args.oriented = ToUInt(value) != 0;
        return true;
    case 'L':
        if (NameIs(name, "LimMin"))
        {
            // The lower limit is the attribute that switches limits on; the upper one and the
            // flipped pair only store their values.
            args.hasLimits = true;
            args.limitMinimum = ToFloat(value);
            return true;
        }
        if (!NameIs(name, "LimMax"))
            return false;
        args.limitMaximum = ToFloat(value);
        return true;
    case 'F':
        if (NameIs(name, "FlipLimMin"))
        {
            args.flippedLimitMinimum = ToFloat(value);
            return true;
        }
        if (!NameIs(name, "FlipLimMax"))
            return false;
        args.flippedLimitMaximum = ToFloat(value);
        return true;
    case 'a':
        if (!NameIs(name, "axes"))
            return false;
        args.axes = ToUInt(value);
        return true;
    case 'f':
        if (!NameIs(name, "flexAttributes"))
            return false;
        // Only the pointer is kept, because whether the list is read depends on the type, which
        // may come later among the attributes.
        flexAttributes = value;
        return true;
    default:
        return false;
    }
}

// Numbers each followed by one separator character, which is skipped unseen. False when
// the text ends, or holds no number, before `count` values were read.
bool ReadUIntList(const char* text, u32* values, u32 count)
{
    const char* position = text;
    for (u32 i = 0; i < count; ++i)
    {
        char* end = nullptr;
        values[i] = StrToUInt32(position, &end, 10);
        // The end pointer stays at the start when no number was found. "0,4" with a count of 3
        // fails here in the third round.
        if (end == position)
            return false;
        // The terminator is not stepped over, so a text that is too short leaves `position` on it
        // and the next round fails instead of reading on.
        position = *end != '\0' ? end + 1 : end;
    }
    return true;
}

// Keeps the same rules as ReadUIntList, with any single character as separator.
bool ReadFloatList(const char* text, float* values, u32 count)
{
    const char* position = text;
    for (u32 i = 0; i < count; ++i)
    {
        char* end = nullptr;
        values[i] = StrToFloat(position, &end);
        if (end == position)
            return false;
        position = *end != '\0' ? end + 1 : end;
    }
    return true;
}

// Floats separated by commas; a missing comma before any value after the first fails.
bool ReadCommaSeparatedFloats(const char* text, float* values, u32 count)
{
    const char* position = text;
    for (u32 i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            // The comma is tested, the number is not: "1,,3" reads as 1, 0 and 3, while "1,2" with
            // a count of 3 fails at the missing second comma. Text after the last value is not
            // looked at.
            if (*position != ',')
                return false;
            ++position;
        }
        char* end = nullptr;
        values[i] = StrToFloat(position, &end);
        position = end;
    }
    return true;
}

} // namespace

const Vector2& PrimitiveReader::GetDefaultCameraAngles()
{
    // Latitude in x and longitude in y, as "DefaultCamera" stores them. The object is static, so
    // the returned reference stays valid.
    static const Vector2 angles(-0.80046701f, 0.76566267f);
    return angles;
}

PrimitiveReader::PrimitiveReader(Primitive* target)
    : primitive(target), defaultCamera(GetDefaultCameraAngles())
{
}

PrimitiveReader::~PrimitiveReader() = default;

bool PrimitiveReader::Parse(const AString& text)
{
    // Expat takes the length of its input as an int.
    if (text.GetLength() > static_cast<u32>(INT_MAX))
    {
        refusal.Refuse("the file is too large");
        return false;
    }
    ExpatParser expat(*this);
    // `parser` and the refusal point to a local object from here on. Both are reset below before
    // it goes out of scope, so no return may be added in between.
    parser = &expat;
    refusal.StopOnRefusal(&expat);
    // Text events stay off until StartTextCollection asks for them.
    expat.SetCharacterDataWanted(false);
    // The size of the text limits how many path points and grid points the file may announce. It
    // has to be set before parsing, and the count of grid points starts again for each file.
    textLength = text.GetLength();
    gridPoints = 0;
    const bool parsed = expat.Parse(text);
    if (!parsed)
        refusal.Refuse(expat.GetErrorText());
    refusal.StopOnRefusal(nullptr);
    parser = nullptr;
    // A refusal in the middle of a path or grid leaves text and grid behind; they are dropped
    // here.
    collectedText.Clear();
    customGrid = nullptr;
    if (parsed && IsReading() && state != Outside)
        refusal.Refuse("the root element is not closed");
    // Without the root element there is no bone, and every user of a primitive needs one.
    if (parsed && IsReading() && primitive->bones.IsEmpty())
        refusal.Refuse("no \"VAROPrimitive\" element");
    // Both are needed: expat may accept a text whose content was refused after the last event.
    return parsed && IsReading();
}

void PrimitiveReader::OnStartElement(const char* name, const char** attributes)
{
    if (IsReading())
        StartElement(name, attributes);
}

void PrimitiveReader::OnEndElement(const char* name)
{
    // After a stop expat can still deliver an event, such as the end of an empty element, so the
    // end handler tests for a refusal as well.
    if (IsReading())
        EndElement(name);
}

void PrimitiveReader::OnCharacterData(const char* text, int length)
{
    if (!IsReading() || textTarget == TextTarget::None || length <= 0)
        return;
    // Line feeds arrive as pieces of their own; the lists do not want them.
    if (length == 1 && text[0] == '\n')
        return;
    // Expat may split one text into several calls, even inside a number, so the pieces are joined
    // here and read only at the end tag.
    collectedText.Append(text, static_cast<u32>(length));
}

// Outside a "Bone" element `currentBone` is -1 and bone 0 is meant, the one StartPrimitive
// provides. A rigid brick's volumes, fields and physics attributes reach its single bone this way.
Primitive::Bone& PrimitiveReader::GetTargetBone()
{
    return primitive->bones[currentBone < 0 ? 0 : static_cast<u32>(currentBone)];
}

// Refuses on a mismatch, so callers have nothing more to do when it returns false.
bool PrimitiveReader::Require(State needed)
{
    if (state == needed)
        return true;
    refusal.Refuse("an element stands where the format does not allow it");
    return false;
}

// Bounding, collision, connectivity and physics elements are tested against GetBodyState, the same
// state EndElement goes back to when such a section closes. Elements that open a section change
// `state`; the others do their work here and leave it as it is.
void PrimitiveReader::StartElement(const char* name, const char** attributes)
{
    u32 fieldKind = 0;
    if (NameIs(name, "VAROPrimitive"))
    {
        if (Require(Outside))
            StartPrimitive(attributes);
    }
    else if (NameIs(name, "Bounding"))
    {
        if (Require(GetBodyState()))
            state = InBounding;
    }
    else if (NameIs(name, "GeometryBounding"))
    {
        if (Require(InPrimitive))
            state = InGeometryBounding;
    }
    else if (NameIs(name, "AABB"))
    {
        // Two states allow a box, and Require tests for one only.
        if (state != InBounding && state != InGeometryBounding)
            refusal.Refuse("an \"AABB\" outside a bounding element");
        else
            ReadBox(attributes);
    }
    else if (NameIs(name, "Collision"))
    {
        if (Require(GetBodyState()))
            state = InCollision;
    }
    else if (NameIs(name, "Box"))
    {
        if (Require(InCollision))
            AddCollisionVolume(Primitive::CollisionVolume::Box, attributes);
    }
    else if (NameIs(name, "Sphere"))
    {
        if (Require(InCollision))
            AddCollisionVolume(Primitive::CollisionVolume::Sphere, attributes);
    }
    else if (NameIs(name, "Capsule"))
    {
        if (Require(InCollision))
            AddCollisionVolume(Primitive::CollisionVolume::Capsule, attributes);
    }
    else if (NameIs(name, "Connectivity"))
    {
        if (Require(GetBodyState()))
            state = InConnectivity;
    }
    else if (ConnectionFieldFactory::GetKindOfElement(name, fieldKind))
    {
        // `fieldKind` only serves the test above; AddConnectionField asks for the kind again by
        // name.
        if (Require(InConnectivity))
            AddConnectionField(name, attributes);
    }
    else if (NameIs(name, "Decoration"))
    {
        if (Require(InPrimitive))
            ReadDecoration(attributes);
    }
    else if (NameIs(name, "Paths"))
    {
        if (Require(InPrimitive))
            state = InPaths;
    }
    else if (NameIs(name, "Path"))
    {
        if (Require(InPaths))
            StartPath(attributes);
    }
    else if (NameIs(name, "DefaultOrientation"))
    {
        if (Require(InPrimitive))
            defaultOrientation = GetTransformation(attributes);
    }
    else if (NameIs(name, "DefaultCamera"))
    {
        if (Require(InPrimitive))
        {
            // A missing angle keeps the value the camera already has.
            defaultCamera.x = GetFloat(attributes, "lat", defaultCamera.x);
            defaultCamera.y = GetFloat(attributes, "lon", defaultCamera.y);
        }
    }
    else if (NameIs(name, "Flex"))
    {
        if (Require(InPrimitive))
            state = InFlex;
    }
    else if (NameIs(name, "Bone"))
    {
        if (Require(InFlex))
            StartBone(attributes);
    }
    else if (NameIs(name, "Annotations"))
    {
        if (Require(InPrimitive))
            state = InAnnotations;
    }
    else if (NameIs(name, "Annotation"))
    {
        if (Require(InAnnotations))
            ReadAnnotation(attributes);
    }
    else if (NameIs(name, "PhysicsAttributes"))
    {
        if (Require(GetBodyState()))
            ReadPhysicsAttributes(attributes);
    }
    // Any other element is ignored; what it contains is read as if it were not there.
}

// Undoes the state changes of StartElement, so a section added there needs its end here. Elements
// that are complete with their attributes, such as "Box", need no branch. "Path" and
// "Custom2DField" have one because their text is only complete now.
void PrimitiveReader::EndElement(const char* name)
{
    if (NameIs(name, "VAROPrimitive"))
    {
        if (Require(InPrimitive))
            state = Outside;
    }
    else if (NameIs(name, "Bounding"))
    {
        if (Require(InBounding))
            state = GetBodyState();
    }
    else if (NameIs(name, "Collision"))
    {
        if (Require(InCollision))
            state = GetBodyState();
    }
    else if (NameIs(name, "Connectivity"))
    {
        if (Require(InConnectivity))
            state = GetBodyState();
    }
    else if (NameIs(name, "GeometryBounding"))
    {
        if (Require(InGeometryBounding))
            state = InPrimitive;
    }
    else if (NameIs(name, "Paths"))
    {
        if (Require(InPaths))
            state = InPrimitive;
    }
    else if (NameIs(name, "Flex"))
    {
        if (Require(InFlex))
            state = InPrimitive;
    }
    else if (NameIs(name, "Annotations"))
    {
        if (Require(InAnnotations))
            state = InPrimitive;
    }
    else if (NameIs(name, "Bone"))
    {
        if (Require(InBone))
        {
            state = InFlex;
            // Later elements outside a bone go to bone 0 again.
            currentBone = -1;
        }
    }
    else if (NameIs(name, "Path"))
    {
        // The start of a path leaves the state at InPaths, so that is also what its end has to
        // find.
        if (Require(InPaths))
            ReadPathText();
    }
    else if (NameIs(name, "Custom2DField"))
    {
        if (Require(InConnectivity))
            ReadCustomGridText();
    }
}

void PrimitiveReader::StartPrimitive(const char** attributes)
{
    const u32 major = GetUInt(attributes, "versionMajor");
    const u32 minor = GetUInt(attributes, "versionMinor");
    // A missing major version reads as 0 and is refused here too.
    if (major != 1 || minor != 0)
    {
        refusal.Refuse("the format version is not 1.0");
        return;
    }
    BasicArray<Primitive::Bone>& bones = primitive->bones;
    // Exactly one bone has to exist before any body element arrives, since GetTargetBone falls
    // back to bone 0. Bones of a "Flex" section extend the array later.
    if (bones.IsEmpty())
        bones.Append(Primitive::Bone());
    else
        bones.Resize(1);
    state = InPrimitive;
}

void PrimitiveReader::ReadBox(const char** attributes)
{
    // Attributes that are absent keep the value the box already has.
    auto overwrite = [attributes](BoundingBox& box) {
        box.min.x = GetFloat(attributes, "minX", box.min.x);
        box.min.y = GetFloat(attributes, "minY", box.min.y);
        box.min.z = GetFloat(attributes, "minZ", box.min.z);
        box.max.x = GetFloat(attributes, "maxX", box.max.x);
        box.max.y = GetFloat(attributes, "maxY", box.max.y);
        box.max.z = GetFloat(attributes, "maxZ", box.max.z);
    };
    if (state == InGeometryBounding)
    {
        overwrite(primitive->boundingBox);
        return;
    }
    // Inside a bone the box belongs to that bone alone and does not touch the primitive's own box.
    if (currentBone >= 0)
    {
        overwrite(GetTargetBone().boundingBox);
        return;
    }
    BoundingBox outline(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    overwrite(outline);
    // With a single bone the brick's outline is the bone's outline too; with several, each bone
    // has to bring its own.
    if (primitive->bones.GetSize() == 1)
        primitive->bones[0].boundingBox = outline;
    // The outline only fills in for a missing "GeometryBounding" box. If that box came first it is
    // not zero and stays; if it comes later it overwrites this one.
    if (primitive->boundingBox.IsZero())
        primitive->boundingBox = outline;
}

// Sizes that are absent read as 0. The last branch needs no test of its own, because StartElement
// passes only the three known types.
void PrimitiveReader::AddCollisionVolume(u32 type, const char** attributes)
{
    Primitive::CollisionVolume volume;
    volume.type = type;
    volume.transformation = GetTransformation(attributes);
    if (type == Primitive::CollisionVolume::Box)
        volume.size =
            Vector3(GetFloat(attributes, "sX"), GetFloat(attributes, "sY"), GetFloat(attributes, "sZ"));
    else if (type == Primitive::CollisionVolume::Sphere)
        volume.size = Vector3(GetFloat(attributes, "radius"), 0.0f, 0.0f);
    else
        volume.size = Vector3(GetFloat(attributes, "length"), GetFloat(attributes, "radius"), 0.0f);
    GetTargetBone().collisionVolumes.Append(volume);
}

void PrimitiveReader::AddConnectionField(const char* name, const char** attributes)
{
    u32 kind = 0;
    // The result can be ignored: StartElement comes here only for names this call recognises.
    ConnectionFieldFactory::GetKindOfElement(name, kind);

    // One pass over the attributes: a field element carries a dozen, and looking each name
    // up in turn was most of the reader's time.
    ConnectionFieldFactory::CreateArgs args;
    AxisAngleTransformation transformation;
    const char* flexAttributes = nullptr;
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
    {
        if (IsTransformationName(pair[0]))
            ReadTransformationAttribute(transformation, pair[0], pair[1]);
        else
            ReadFieldAttribute(pair[0], pair[1], args, flexAttributes);
    }
    args.transformation = transformation.ToMatrix();

    // The grid's size is checked before the factory sees it, so an oversized width or height is
    // refused without creating the field.
    if (kind == ConnectionFieldKind::Planar && !ReserveGridPoints(args.width, args.height))
        return;
    if (kind == ConnectionFieldKind::Ball && flexAttributes && args.type >= FirstFlexibleBallType)
    {
        // Tested after the loop, when the type is known whatever the order of the attributes.
        if (!ReadFloatList(flexAttributes, args.flexAttributes, ConnectionFieldFactory::FlexAttributeCount))
        {
            refusal.Refuse("\"flexAttributes\" holds fewer than five numbers");
            return;
        }
        // The first three of the five numbers are angles in degrees and are turned into radians;
        // the other two stay as written.
        for (u32 i = 0; i < 3; ++i)
            args.flexAttributes[i] *= AxisAngleTransformation::RadiansPerDegree;
        args.hasFlexAttributes = true;
    }

    RefPointer<ConnectionField> field = ConnectionFieldFactory::Create(kind, args);
    if (!field)
    {
        refusal.Refuse("a connection field of an unknown type");
        return;
    }
    // The bone and `customGrid` refer to the same field, so points read from the text later appear
    // in the bone's grid.
    GetTargetBone().connectionFields.Append(field);
    if (NameIs(name, "Custom2DField"))
    {
        // Any grid type may take its points from the text, not only the custom grid types.
        customGrid = dynamic_cast<ConnectionFieldPlanar*>(field.Get());
        if (!customGrid)
        {
            refusal.Refuse("a \"Custom2DField\" that is no grid");
            return;
        }
        StartTextCollection(TextTarget::CustomGrid);
    }
}

void PrimitiveReader::ReadDecoration(const char** attributes)
{
    const u32 faces = GetUInt(attributes, "faces");
    // The face count sets how far the loop at the end fills the table, so it is limited first.
    if (faces > MaximumDecorationFaces)
    {
        refusal.Refuse("too many decoration faces");
        return;
    }
    primitive->decorationFaceCount = faces;
    BasicArray<u32>& table = primitive->subMaterialRedirectTable;
    if (const char* list = FindAttributePrimitiveReader(attributes, "subMaterialRedirectLookupTable"))
    {
        const char* position = list;
        while (*position != '\0')
        {
            char* end = nullptr;
            const u32 face = StrToUInt32(position, &end, 10);
            // Refuses an empty place: in "0,,1" the second round starts at a comma and finds no
            // number. A comma at the very end is accepted, since the loop then meets the
            // terminator.
            if (end == position)
            {
                refusal.Refuse("bad text in \"subMaterialRedirectLookupTable\"");
                return;
            }
            // An entry past the faces would send the renderer outside the brick's surfaces.
            if (table.GetSize() >= faces || face >= faces)
            {
                refusal.Refuse("\"subMaterialRedirectLookupTable\" does not fit the decoration faces");
                return;
            }
            table.Append(face);
            position = *end != '\0' ? end + 1 : end;
        }
    }
    // Faces the list leaves out stand for themselves. Four faces with the list "0,0" give the
    // table 0, 0, 2, 3, so the table ends with one entry per face, as PrimitiveIndexCheck demands.
    for (u32 face = table.GetSize(); face < faces; ++face)
        table.Append(face);
}

void PrimitiveReader::StartPath(const char** attributes)
{
    const char* typeText = FindAttributePrimitiveReader(attributes, "type");
    // An absent type becomes 0, which the test below refuses; Path's own default of 1 is not used
    // here.
    const u32 type = typeText ? ToUInt(typeText) : 0;
    const u32 points = GetUInt(attributes, "points");
    if (type != 1 && type != 2)
    {
        refusal.Refuse("a path without a valid type");
        return;
    }
    if (points < 2)
    {
        refusal.Refuse("a path of fewer than two points");
        return;
    }
    // The points' text is part of the file, so the file's size bounds their number.
    if (points > MaximumPathPoints || static_cast<u64>(points) * MinimumPathPointText > textLength)
    {
        refusal.Refuse("a path with more points than the file can hold");
        return;
    }
    Primitive::Path path;
    path.type = type;
    // The array gets its final size now; ReadPathText fills it at the end tag and takes the number
    // of points to read from it.
    path.points.Resize(points);
    primitive->paths.Append(std::move(path));
    StartTextCollection(TextTarget::Path);
}

void PrimitiveReader::StartBone(const char** attributes)
{
    const u32 boneID = GetUInt(attributes, "boneId");
    // This keeps the arrays below within the limit and also `boneID + 1` from wrapping to 0.
    if (boneID >= MaximumBoneCount)
    {
        refusal.Refuse("a bone number beyond the bone limit");
        return;
    }
    // Without the attribute the join stays at 0, 0, 0, the default that PrimitiveIndexCheck treats
    // apart.
    u32 flexCheck[FlexCheckValueCount] = {0, 0, 0};
    if (const char* list = FindAttributePrimitiveReader(attributes, "flexCheckConnection"))
    {
        if (!ReadUIntList(list, flexCheck, FlexCheckValueCount))
        {
            refusal.Refuse("\"flexCheckConnection\" holds fewer than three numbers");
            return;
        }
    }
    const Matrix3D transformation = GetTransformation(attributes);

    BasicArray<Primitive::Bone>& bones = primitive->bones;
    // Bones may come in any order and with gaps. If "boneId" is 3 while only bone 0 exists, the
    // array grows to four and bones 1 and 2 keep default values until their elements arrive. Bone
    // 0 reuses the one made by StartPrimitive.
    if (bones.GetSize() < boneID + 1)
        bones.Resize(boneID + 1);
    Primitive::Bone& bone = bones[boneID];
    bone.transformation = transformation;
    for (u32 i = 0; i < FlexCheckValueCount; ++i)
        bone.flexCheckConnection[i] = flexCheck[i];

    BasicArray<Matrix3D>& inverses = primitive->boneInverseTransformations;
    // Grows by the same rule as the bones, so that one index serves both arrays.
    if (inverses.GetSize() < boneID + 1)
        inverses.Resize(boneID + 1, Matrix3D());
    Matrix3D inverse;
    // A transformation that cannot be inverted leaves the entry as it was, a default matrix if it
    // was just added.
    if (inverse.Invert(transformation))
        inverses[boneID] = inverse;
    // From here to the end tag GetTargetBone gives this bone.
    currentBone = static_cast<s32>(boneID);
    state = InBone;
}

void PrimitiveReader::ReadAnnotation(const char** attributes)
{
    for (const char** pair = attributes; pair[0] != nullptr; pair += 2)
    {
        // Each attribute is an annotation of its own, with its name as the key; a key that comes
        // again replaces the earlier value. Expat delivers text as UTF-8 whatever the file's
        // encoding, hence the fixed decoding.
        const String key(pair[0]);
        primitive->annotations[key] = DecodeString(TextEncoding::UTF8, pair[1], StrLen(pair[1]));
    }
}

void PrimitiveReader::ReadPhysicsAttributes(const char** attributes)
{
    Primitive::Bone& bone = GetTargetBone();
    if (const char* text = FindAttributePrimitiveReader(attributes, "inertiaTensor"))
    {
        // The values are read into a local array first, so a list that breaks off leaves the
        // bone's tensor untouched.
        float values[9];
        if (!ReadCommaSeparatedFloats(text, values, 9))
        {
            refusal.Refuse("\"inertiaTensor\" holds fewer than nine numbers");
            return;
        }
        for (u32 i = 0; i < 9; ++i)
            bone.inertiaTensor.m[InertiaTensorPositions[i]] = values[i];
    }
    if (const char* text = FindAttributePrimitiveReader(attributes, "centerOfMass"))
    {
        float values[3];
        if (!ReadCommaSeparatedFloats(text, values, 3))
        {
            refusal.Refuse("\"centerOfMass\" holds fewer than three numbers");
            return;
        }
        bone.centerOfMass = Vector3(values[0], values[1], values[2]);
    }
    // Absent attributes keep the bone's values, which start as mass 1 and friction type 0.
    bone.mass = GetFloat(attributes, "mass", bone.mass);
    bone.frictionType = GetUInt(attributes, "frictionType", bone.frictionType);
}

bool PrimitiveReader::ReserveGridPoints(u32 width, u32 height)
{
    if (width > ConnectionFieldPlanar::MaxGridSteps || height > ConnectionFieldPlanar::MaxGridSteps)
    {
        refusal.Refuse("a grid is larger than any brick's");
        return false;
    }
    // Width and height count steps, and a grid has one more point than steps each way: 4 by 4
    // steps make 25 points.
    const u64 points = (static_cast<u64>(width) + 1) * (static_cast<u64>(height) + 1);
    const u64 budget = GridPointAllowance + GridPointsPerByte * textLength;
    // The subtraction cannot wrap: the budget is fixed during a parse, and `gridPoints` only grows
    // by amounts that fitted into the rest. The sum runs over the file's grids together, so many
    // small ones are limited like a single large one.
    if (points > budget - gridPoints)
    {
        refusal.Refuse("the grids have more points than a file of this size can describe");
        return false;
    }
    gridPoints += points;
    return true;
}

// The text handler is installed only while a text is wanted: expat then passes over the
// white space between elements without a call.
void PrimitiveReader::StartTextCollection(TextTarget target)
{
    // Text left from an earlier element would otherwise end up in front of this one's.
    collectedText.Clear();
    textTarget = target;
    if (parser != nullptr)
        parser->SetCharacterDataWanted(true);
}

void PrimitiveReader::StopTextCollection()
{
    textTarget = TextTarget::None;
    if (parser != nullptr)
        parser->SetCharacterDataWanted(false);
}

void PrimitiveReader::ReadPathText()
{
    // Read before StopTextCollection, which resets the target. Stopping comes before the test so
    // that collection also ends when the element is refused.
    const bool collecting = textTarget == TextTarget::Path;
    StopTextCollection();
    if (!collecting || primitive->paths.IsEmpty())
    {
        refusal.Refuse("a path without its points");
        return;
    }
    // StartPath appended this path last, and no other path can have started since.
    BasicArray<Vector3>& points = primitive->paths.GetLast().points;
    const char* text = collectedText.GetData();
    const char* textEnd = text + collectedText.GetLength();
    const char* position = text;
    for (Vector3& point : points)
    {
        for (u32 axis = 0; axis < 3; ++axis)
        {
            char* end = nullptr;
            static_cast<float*>(point)[axis] = StrToFloat(position, &end);
            // One separator follows every number; the last one may be the text's end.
            const u64 next = static_cast<u64>(end - text) + 1;
            const u64 length = static_cast<u64>(textEnd - text);
            // Within a point more text has to follow the separator; after its third number the
            // text may stop right there. In "1,2,3,4,5,6," with 12 characters the 6 ends at offset
            // 11, so `next` is 12 and equals the length, which is accepted. If another point were
            // announced, its first number would be refused.
            if (axis < 2 ? next >= length : next > length)
            {
                refusal.Refuse("a path's text holds fewer points than it announces");
                return;
            }
            position = text + next;
        }
    }
}

// Reads one entry per grid point, in the form type:capacity, optionally followed by :flags and
// then :mark, with commas between entries. "23:4:2" gives type 23, capacity 4, flags 2 and mark 0.
void PrimitiveReader::ReadCustomGridText()
{
    const bool collecting = textTarget == TextTarget::CustomGrid;
    StopTextCollection();
    if (!collecting || !customGrid)
    {
        refusal.Refuse("a custom grid without its points");
        return;
    }
    // Takes the grid out of the member, so that it is released from the reader on each way out,
    // refusals included.
    RefPointer<ConnectionFieldPlanar> grid = std::move(customGrid);
    const char* text = collectedText.GetData();
    const char* textEnd = text + collectedText.GetLength();
    const char* position = text;
    const u32 pointCount = (grid->GetWidth() + 1) * (grid->GetHeight() + 1);

    // Without a number the position does not move, and the test for the next separator finds the
    // unexpected character.
    auto readByte = [&position]() {
        char* end = nullptr;
        const u8 value = StrToUInt8(position, &end, 10);
        position = end;
        return value;
    };
    // After the last number of an entry: true when the entry ended properly.
    auto endEntry = [&](bool isLastEntry) {
        // The end of the text is accepted after any entry; if entries are still due, the next
        // round finds no ':' and refuses.
        if (position == textEnd)
            return true;
        if (*position == ',')
        {
            ++position;
            return true;
        }
        if (!isLastEntry)
            return false;
        // Only line feeds that arrive alone are dropped while collecting, so the indentation
        // before the closing tag may still follow the last entry. Between entries white space in
        // place of the comma is refused.
        while (position < textEnd && IsSpace(*position))
            ++position;
        return position == textEnd;
    };

    for (u32 index = 0; index < pointCount; ++index)
    {
        const bool isLast = index + 1 == pointCount;
        const u8 type = readByte();
        if (position >= textEnd || *position != ':')
        {
            refusal.Refuse("a custom grid entry without its capacity");
            return;
        }
        ++position;
        if (position >= textEnd)
        {
            refusal.Refuse("a custom grid entry without its capacity");
            return;
        }
        const u8 capacity = readByte();
        // Flags and mark may be left out and are then 0; a mark can only follow flags.
        u8 flags = 0;
        u8 mark = 0;
        if (position < textEnd && *position == ':')
        {
            ++position;
            flags = readByte();
            if (position < textEnd && *position == ':')
            {
                ++position;
                mark = readByte();
            }
        }
        if (!endEntry(isLast))
        {
            refusal.Refuse("bad text between custom grid entries");
            return;
        }
        // The type is checked against the number of known point types before the grid gets it.
        if (type >= PlanarCompatibilityTable::PointTypeCount)
        {
            refusal.Refuse("a custom grid point of an unknown type");
            return;
        }
        // The grid can still turn down a point whose type is known, and that refuses the whole
        // file.
        if (!grid->AssignPoint(index, type, capacity, flags, mark))
        {
            refusal.Refuse("a custom grid point the grid refuses");
            return;
        }
    }
}

} // namespace VARO
