/*
 * Turns a version 5 document, parsed whole into an element tree, into the caller's StorageScene2.
 * Read resets the loader, parses, walks the tree with ReadDocument and then clears the ID maps.
 * The walk depends on its order: the metadata gives the brick set version that part corrections
 * use, and cameras, parts, bones and rigids enter the maps before later elements refer to them.
 * Parts are corrected and completed as they are read, bricks may be split, and assemblies are
 * joined after the last brick. Faults are recorded and reading goes on where it can, but a failed
 * brick ends the walk after the bricks.
 */
#include "ModelIO/ModelLoaderQBZML5.h"

#include "Base/ParseFloatASCII.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/XMLAttributeReaders.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelXMLAttributeReaders.h"
#include "ModelIO/QBZML5AssemblyJoin.h"
#include "ModelIO/QBZML5BrickSplit.h"
#include "ModelIO/QBZML5DesignReplacement.h"
#include "ModelIO/QBZML5PlacementCorrection.h"
#include "ModelIO/QBZML5Tester.h"
#include "ModelIO/StoredPartCompletion.h"
#include "Resources/XMLDOMAString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace VARO {

namespace {

using Element = XMLDOMNodeAString;
using Scene = StorageScene2;

// Compares the bytes in place, without making a string. The length is tested first, so memcmp
// stays within both buffers and a mere prefix does not match.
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

bool GetNumber(const Element& element, const char* name, u32& value)
{
    return GetXMLAttributeULong(element, name, value);
}

// Leaves `text` as it was when the attribute is missing.
void GetText(const Element& element, const char* name, String& text)
{
    if (const AString* value = element.FindAttribute(name))
        element.DecodeText(*value, text);
}

void GetFloat(const Element& element, const char* name, float& value)
{
    GetXMLAttributeFloat(element, name, value);
}

bool GetBool(const Element& element, const char* name, bool& value)
{
    return GetXMLAttributeBool(element, name, value);
}

// Reads `count` comma-separated floats. A field that does not parse (or is not finite)
// leaves its target as it was, and the fields after it still reach their own targets.
void ReadFloatsAt(const String& text, float* const* targets, u32 count)
{
    u32 position = 0;
    for (u32 i = 0; i < count; ++i)
    {
        float value = 0.0f;
        // A field that fails sends the position to the next comma, or to the end when there is
        // none. With "1,x,3" the first target gets 1, the second keeps its value and the third
        // gets 3.
        if (text.ParseFloat(value, position) && std::isfinite(value))
            *targets[i] = value;
        else
            position = std::min(text.Find(UniChar(u','), position), text.GetLength());
        // Steps over the comma. At the end of the text the position stays put, so targets without
        // a field are left alone.
        if (position < text.GetLength())
            ++position;
    }
}

// As ReadFloatsAt on the text of the bytes. Every bone of a model holds such a list, so
// ASCII, one character a byte, is read in place.
void ReadFloatsAt(const AString& bytes, float* const* targets, u32 count)
{
    const char* const data = bytes.GetData();
    const u32 length = bytes.GetLength();
    // A byte of 0x80 or more is not ASCII, so the text is then decoded and read by the other
    // overload.
    if (!std::all_of(data, data + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        ReadFloatsAt(String(bytes), targets, count);
        return;
    }
    u32 position = 0;
    for (u32 i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (ParseFloatASCII(data, length, value, position) && std::isfinite(value))
            *targets[i] = value;
        else
            position = static_cast<u32>(std::find(data + std::min(position, length), data + length, ',') - data);
        if (position < length)
            ++position;
    }
}

// A vector as one attribute "x,y,z", or else as the attributes with the suffixes x, y, z.
void ReadVector(const Element& element, const char* name, Vector3& vector)
{
    // The joined form wins: when it exists the separate attributes are not looked at, not even for
    // a field it lacks.
    if (const AString* bytes = element.FindAttribute(name))
    {
        float* const targets[] = {&vector.x, &vector.y, &vector.z};
        ReadFloatsAt(*bytes, targets, 3);
        return;
    }
    const char suffixes[] = {'x', 'y', 'z'};
    float* const targets[] = {&vector.x, &vector.y, &vector.z};
    // One buffer serves the three names: its last character is replaced each time, so "a" gives
    // "ax", "ay" and "az".
    std::string componentName(name);
    componentName.push_back('x');
    for (u32 i = 0; i < 3; ++i)
    {
        componentName.back() = suffixes[i];
        GetXMLAttributeFloat(element, componentName.c_str(), *targets[i]);
    }
}

// Twelve numbers (the three axes, then the translation) or else the older angle, axis and
// translation. The axes are then scaled to length 1; a matrix with a zero axis keeps only
// its translation.
void ReadTransformation(const Element& element, Matrix3D& matrix)
{
    if (const AString* bytes = element.FindAttribute("transformation"))
    {
        float* m = matrix.m;
        // Each axis and the translation fill three of four places in a row. The fourth ones are
        // not in the document and are set below to 0, 0, 0 and 1. A list of fewer than twelve
        // numbers leaves the remaining targets as they came in.
        float* const targets[] = {&m[0], &m[1], &m[2], &m[4], &m[5], &m[6], &m[8], &m[9], &m[10], &m[12], &m[13], &m[14]};
        ReadFloatsAt(*bytes, targets, 12);
        m[3] = m[7] = m[11] = 0.0f;
        m[15] = 1.0f;
    }
    else
    {
        float angle = 0.0f;
        GetFloat(element, "angle", angle);
        // The document holds degrees: 180 becomes 3.14159 radians.
        angle *= static_cast<float>(std::numbers::pi / 180.0);
        // The axis used when the element gives an angle but no axis.
        Vector3 axis(0.0f, 1.0f, 0.0f);
        Vector3 translation;
        ReadVector(element, "a", axis);
        ReadVector(element, "t", translation);
        // A rotation needs both an axis with a length and an angle other than 0; otherwise only
        // the translation counts.
        if (!axis.IsZero() && angle != 0.0f)
        {
            matrix.SetRotation(axis, angle);
            matrix.SetTranslation(translation);
        }
        else
            matrix.SetTranslationMatrix(translation);
    }
    if (!matrix.NormalizeAxes())
    {
        // Copied first, because SetTranslationMatrix overwrites the matrix it comes from.
        const Vector3 translation = matrix.GetTranslation();
        matrix.SetTranslationMatrix(translation);
    }
}

bool IsListWhitespace(char c)
{
    return c == '\t' || c == ' ' || c == '\n' || c == '\r';
}

// One field of a number list, read as String::ParseUInt32 reads text: the number begins at
// the first sign or digit, white space may follow the sign, and what follows the digits is
// ignored. Lists are long, so ASCII fields are read in place; a field with other bytes is
// read as text, to keep the text rules for them exactly.
bool ParseListField(const char* begin, const char* end, u32& number)
{
    for (const char* p = begin; p != end; ++p)
    {
        if (static_cast<unsigned char>(*p) >= 0x80)
        {
            u32 position = 0;
            return String(AString(begin, static_cast<u32>(end - begin))).ParseUInt32(number, position);
        }
    }
    // Skips whatever stands before the number: "ab12x" gives 12, and "+ 7" gives 7.
    const char* p =
        std::find_if(begin, end, [](char c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); });
    if (p == end)
        return false;
    // A minus sign is read over but makes the field fail at the end, even for "-0".
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (p != end && *p == '+')
        ++p;
    if (p == end)
        return false;
    while (p != end && IsListWhitespace(*p))
        ++p;
    const char* digits = p;
    u64 value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + static_cast<u64>(*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the field is:
        // 4294967295 passes and 4294967296 fails.
        if (value > 0xFFFFFFFFull)
        {
            // Too large for 32 bits; the digits still count as read.
            return false;
        }
    }
    if (p == digits || negative)
        return false;
    number = static_cast<u32>(value);
    return true;
}

// Calls `field(begin, end)` for each comma-separated field of `value`; a trailing empty
// field is not a field. Returns how many fields there are when `field` is null.
template <class FieldFunction> void ForEachListField(const AString& value, FieldFunction&& field)
{
    const char* data = value.GetData();
    const char* const end = data + value.GetLength();
    while (data != end)
    {
        const char* comma = std::find(data, end, ',');
        field(data, comma);
        // A comma at the very end leaves nothing after it and ends the loop: "1,2," has two
        // fields, while "1,,2" has three, the middle one empty.
        data = comma == end ? end : comma + 1;
    }
}

// Lets the list readers reserve once before they append. It splits with the same function as they
// do, so the count matches the number of appends.
u32 CountListFields(const AString& value)
{
    u32 count = 0;
    ForEachListField(value, [&count](const char*, const char*) { ++count; });
    return count;
}

// An absent or empty attribute is an empty list. A field that does not parse stores 0 and
// makes the result false.
bool ReadNumberList(const Element& element, const char* name, BasicArray<u32>& numbers, u32 leadingZeros)
{
    const AString* list = element.FindAttribute(name);
    if (list == nullptr || list->IsEmpty())
        return true;
    const AString& value = *list;
    numbers.Reserve(numbers.GetSize() + leadingZeros + CountListFields(value));
    // The leading zeros are added only to a list that has fields. With one of them, "12,x" stores
    // 0, 12, 0 and returns false.
    numbers.Insert(numbers.GetSize(), leadingZeros, 0u);
    bool result = true;
    ForEachListField(value, [&](const char* begin, const char* end) {
        u32 number = 0;
        if (!ParseListField(begin, end, number))
        {
            number = 0;
            result = false;
        }
        numbers.Append(number);
    });
    return result;
}

// As ReadNumberList, each number looked up among the records read so far; a field that
// does not parse or names no record stores null and makes the result false.
template <class Record>
bool ReadReferenceList(const Element& element, const char* name, const BasicMap<u32, Record*>& records,
                       BasicArray<RefPointer<Record>>& references)
{
    const AString* list = element.FindAttribute(name);
    if (list == nullptr || list->IsEmpty())
        return true;
    const AString& value = *list;
    references.Reserve(references.GetSize() + CountListFields(value));
    bool result = true;
    ForEachListField(value, [&](const char* begin, const char* end) {
        u32 id = 0;
        Record* const* found = ParseListField(begin, end, id) ? records.Lookup(id) : nullptr;
        // A null holds the place of a field that names no record, so positions in the list still
        // match those in the attribute.
        references.Append(RefPointer<Record>(found != nullptr ? *found : nullptr));
        result = result && found != nullptr;
    });
    return result;
}

} // namespace

ModelLoaderQBZML5::ModelLoaderQBZML5(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderQBZML5::~ModelLoaderQBZML5() = default;

u32 ModelLoaderQBZML5::ReplaceOutdatedDesign(u32 designID)
{
    return QBZML5DesignReplacement::Replace(designID);
}

// Puts the loader back to its first state, so that no ID, error or brick set version of an earlier
// document affects the next one.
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
        // An error recorded during the parse already tells the cause, so the general one is added
        // only when there is none.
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

// Each section's result has its own variable, so that a fault in one does not keep the next from
// being read; joining the calls with && would stop at the first false. A wrong root or a failed
// brick returns at once, since the later sections refer to what the bricks hold.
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
    // Starts at 0, so a document that gives no versionMinor counts as minor version 0.
    Version found{0, 0, 0, 0};
    GetNumber(root, "versionMajor", found.major);
    GetNumber(root, "versionMinor", found.minor);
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
    GetText(root, "name", target.name);
    return true;
}

// Copies each child of Meta as a record of name, attributes and text, and picks up the brick set
// version on the way. It must run before ReadBricks, because FixPart does nothing while the major
// version is 0.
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
                // Parsed into a local, so that text which is no version leaves the stored one as
                // it was.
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
    const Element* cameras = FindChild(root, "Cameras");
    if (cameras == nullptr)
        return true;
    bool result = true;
    for (const RefPointer<Element>& child : cameras->GetChildren())
    {
        if (!NameIs(*child, "Camera"))
            continue;
        u32 id = 0;
        if (!GetNumber(*child, "refID", id))
        {
            RecordError(new CameraError(CameraError::missingRefID));
            result = false;
            continue;
        }
        if (cameraMap.Contains(id))
        {
            // The first camera with an ID stays; a later one is recorded and dropped.
            RecordError(new CameraError(CameraError::reusedRefID));
            result = false;
            continue;
        }
        RefPointer<Scene::Camera> camera = Make<Scene::Camera>();
        GetText(*child, "name", camera->name);
        GetFloat(*child, "distance", camera->distance);
        GetFloat(*child, "fieldOfView", camera->fieldOfView);
        GetBool(*child, "orthographic", camera->orthographic);
        ReadTransformation(*child, camera->transformation);
        cameraMap[id] = camera.Get();
        target.cameras.Append(camera);
    }
    return result;
}

bool ModelLoaderQBZML5::ReadModelBehaviors(const Element& root, StorageScene2& target)
{
    const Element* behaviors = FindChild(root, "Behaviors");
    if (behaviors == nullptr)
        return true;
    // In these loops the call stands to the left of &&, so each child is read even after one has
    // failed; with `result` first, && would skip the calls that follow.
    bool result = true;
    for (const RefPointer<Element>& child : behaviors->GetChildren())
        result = ReadBehavior(*child, target.behaviors) && result;
    return result;
}

// A document without Bricks fails, unlike one without the other sections, which reads as empty
// there. An unknown camera is recorded but does not make the result false.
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
    bool result = true;
    for (const RefPointer<Element>& child : bricks->GetChildren())
    {
        if (NameIs(*child, "Brick"))
            result = ReadBrick(*child, target) && result;
    }
    // Waits for the last brick, since the join works on the whole tree and on the item numbers
    // that the splits collected.
    JoinAssemblyParts(target);
    return result;
}

// Registers and appends the brick before reading its content, so a faulty part costs only itself
// and the brick stays with the others. The IDs of its parts are collected for SplitBrick, which
// has to forget those of the parts that a split drops.
bool ModelLoaderQBZML5::ReadBrick(const Element& element, StorageScene2& target)
{
    u32 id = 0;
    if (!GetNumber(element, "refID", id))
    {
        RecordError(new BrickError(BrickError::missingRefID));
        return false;
    }
    if (brickMap.Contains(id))
    {
        RecordError(new BrickError(BrickError::reusedRefID));
        return false;
    }
    u32 designID = 0;
    // A design ID of 0 is treated like a missing one.
    if (!GetNumber(element, "designID", designID) || designID == 0)
    {
        RecordError(new BrickError(BrickError::missingDesignID));
        return false;
    }
    // Held here too: a split takes the brick out of the tree.
    RefPointer<Scene::Brick> brick = Make<Scene::Brick>();
    brick->designID = designID;
    GetText(element, "itemNos", brick->itemNos);
    brickMap[id] = brick.Get();
    target.bricks.Append(brick);

    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
        result = ReadBehavior(*child, brick->behaviors) && result;
    BasicArray<PartIDs> partIDs;
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        if (NameIs(*child, "Part"))
            result = ReadPart(*child, *brick, partIDs) && result;
    }
    // Comes before SplitBrick, so that the split sees the current design ID.
    brick->designID = ReplaceOutdatedDesign(brick->designID);
    SplitBrick(target, *brick, id, partIDs);
    return result;
}

// The tests that reject a part run before it is registered, so a rejected part leaves no ID behind
// and references to it name no record. A material or decoration field that is no number is
// recorded but kept as 0; only an empty material list rejects the part.
bool ModelLoaderQBZML5::ReadPart(const Element& element, StorageScene2::Brick& brick, BasicArray<PartIDs>& ids)
{
    u32 id = 0;
    if (!GetNumber(element, "refID", id))
    {
        RecordError(new PartError(nullptr, PartError::missingRefID));
        return false;
    }
    if (partMap.Contains(id))
    {
        RecordError(new PartError(nullptr, PartError::reusedRefID));
        return false;
    }
    u32 designID = 0;
    if (!GetNumber(element, "designID", designID) || designID == 0)
    {
        RecordError(new PartError(nullptr, PartError::missingDesignID));
        return false;
    }
    RefPointer<Scene::Part> part = Make<Scene::Part>(designID);
    if (!ReadNumberList(element, "materials", part->materials, 0))
        RecordError(new PartError(part.Get(), PartError::wrongMaterial));
    if (part->materials.IsEmpty())
    {
        RecordError(new PartError(part.Get(), PartError::missingMaterial));
        return false;
    }
    if (!ReadNumberList(element, "decoration", part->decorations, 1))
        RecordError(new PartError(part.Get(), PartError::wrongDecoration));
    partMap[id] = part.Get();
    part->brick = &brick;
    brick.parts.Append(part);
    ids.Append(PartIDs{part.Get(), id, {}});
    // Refers into the last entry of `ids`, so nothing may be appended to `ids` itself while the
    // bones are read.
    BasicArray<u32>& boneIDs = ids.GetLast().boneIDs;

    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
        result = ReadBehavior(*child, part->behaviors) && result;
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        if (NameIs(*child, "Bone"))
            result = ReadBone(*child, *part, boneIDs) && result;
    }
    // Brought up to date first, because FixPart and the lookup below find the primitive by this
    // ID.
    part->designID = ReplaceOutdatedDesign(part->designID);
    FixPart(*part);
    // A part with fewer materials than its design has surfaces shows its first on the rest.
    if (const Primitive* primitive = FindPrimitive(part->designID))
        StoredPartCompletion::CompleteMaterials(*part, *primitive);
    return result;
}

// The part's list holds the bone, while the map only points to it. The ID also goes into `ids`, so
// that ForgetIDs can take the bone out of the map when a split drops its part.
bool ModelLoaderQBZML5::ReadBone(const Element& element, StorageScene2::Part& part, BasicArray<u32>& ids)
{
    u32 id = 0;
    if (!GetNumber(element, "refID", id))
    {
        RecordError(new BoneError(BoneError::missingRefID));
        return false;
    }
    if (boneMap.Contains(id))
    {
        RecordError(new BoneError(BoneError::reusedRefID));
        return false;
    }
    RefPointer<Scene::Bone> bone = Make<Scene::Bone>();
    boneMap[id] = bone.Get();
    ids.Append(id);
    bone->part = &part;
    part.bones.Append(bone);
    ReadTransformation(element, bone->transformation);
    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
        result = ReadBehavior(*child, bone->behaviors) && result;
    return result;
}

bool ModelLoaderQBZML5::ReadGroupSystems(const Element& root, StorageScene2& target)
{
    const Element* systems = FindChild(root, "GroupSystems");
    if (systems == nullptr)
        return true;
    bool result = true;
    for (const RefPointer<Element>& child : systems->GetChildren())
    {
        if (!NameIs(*child, "GroupSystem"))
            continue;
        target.groupSystems.Append(Scene::GroupSystem());
        // Used only until the next GroupSystem is appended, as that may move the elements of the
        // array.
        BasicArray<RefPointer<Scene::Group>>& groups = target.groupSystems.GetLast().groups;
        for (const RefPointer<Element>& group : child->GetChildren())
        {
            if (NameIs(*group, "Group"))
                result = ReadGroup(*group, groups, 1) && result;
        }
    }
    return result;
}

bool ModelLoaderQBZML5::ReadGroup(const Element& element, BasicArray<RefPointer<StorageScene2::Group>>& groups,
                                  u32 depth)
{
    // The depth is 1 for a group directly in a system. The limit bounds the recursion and with it
    // the use of the call stack.
    if (!CheckNestingDepth(depth))
        return false;
    RefPointer<Scene::Group> group = Make<Scene::Group>();
    groups.Append(group);
    GetText(element, "name", group->name);
    ReadTransformation(element, group->transformation);
    ReadVector(element, "pivot", group->pivot);
    // The result is not used: an ID that names no part leaves a null in the list and does not fail
    // the group.
    ReadReferenceList(element, "partRefs", partMap, group->parts);
    // A sub-group's result does not make its parent's.
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        if (NameIs(*child, "Group"))
            ReadGroup(*child, group->groups, depth + 1);
    }
    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
        result = ReadBehavior(*child, group->behaviors) && result;
    return result;
}

bool ModelLoaderQBZML5::ReadRigidSystems(const Element& root, StorageScene2& target, u32 options)
{
    const Element* systems = FindChild(root, "RigidSystems");
    if (systems == nullptr)
        return true;
    bool result = true;
    for (const RefPointer<Element>& child : systems->GetChildren())
    {
        if (!NameIs(*child, "RigidSystem"))
            continue;
        target.rigidSystems.Append(Scene::RigidSystem());
        Scene::RigidSystem& system = target.rigidSystems.GetLast();
        // The rigids get a pass of their own before the joints, so a joint may stand ahead of its
        // rigids in the document.
        for (const RefPointer<Element>& rigid : child->GetChildren())
        {
            if (NameIs(*rigid, "Rigid"))
                result = ReadRigid(*rigid, system) && result;
        }
        // Only the joints are left out; the rigids read above stay.
        if ((options & LoadSkipJoints) != 0)
            continue;
        for (const RefPointer<Element>& joint : child->GetChildren())
        {
            if (NameIs(*joint, "Joint"))
                result = ReadJoint(*joint, system) && result;
        }
    }
    return result;
}

bool ModelLoaderQBZML5::ReadRigid(const Element& element, StorageScene2::RigidSystem& system)
{
    u32 id = 0;
    if (!GetNumber(element, "refID", id))
    {
        RecordError(new RigidError(RigidError::missingRefID));
        return false;
    }
    // The map covers the systems of the whole document, so an ID used in one system may not come
    // back in a later one.
    if (rigidMap.Contains(id))
    {
        RecordError(new RigidError(RigidError::reusedRefID));
        return false;
    }
    RefPointer<Scene::Rigid> rigid = Make<Scene::Rigid>();
    system.rigids.Append(rigid);
    rigidMap[id] = rigid.Get();
    ReadTransformation(element, rigid->transformation);
    ReadReferenceList(element, "boneRefs", boneMap, rigid->bones);
    return true;
}

// Takes the first two RigidRef children as the two sides and ignores further ones. An unknown type
// or rigid ID drops the whole joint, which is why it is appended only at the end. A RigidRef
// without a readable rigidRef is let through, and that side's rigid stays unset.
bool ModelLoaderQBZML5::ReadJoint(const Element& element, StorageScene2::RigidSystem& system)
{
    Scene::Joint joint;
    GetText(element, "name", joint.name);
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
        if (GetNumber(*child, "rigidRef", id))
        {
            Scene::Rigid* const* found = rigidMap.Lookup(id);
            if (found == nullptr)
            {
                RecordError(new JointError());
                return false;
            }
            rigid = *found;
        }
        ReadVector(*child, "a", side == 0 ? joint.a1 : joint.a2);
        ReadVector(*child, "z", side == 0 ? joint.z1 : joint.z2);
        ReadVector(*child, "t", side == 0 ? joint.t1 : joint.t2);
        if (++side == 2)
            break;
    }
    system.joints.Append(joint);
    return true;
}

bool ModelLoaderQBZML5::ReadBuildingInstructions(const Element& root, StorageScene2& target)
{
    const Element* instructions = FindChild(root, "BuildingInstructions");
    if (instructions == nullptr)
        return true;
    bool result = true;
    for (const RefPointer<Element>& child : instructions->GetChildren())
    {
        if (!NameIs(*child, "BuildingInstruction"))
            continue;
        target.buildingInstructions.Append(Scene::BI());
        Scene::BI& instruction = target.buildingInstructions.GetLast();
        GetText(*child, "name", instruction.name);
        // Set anew for each instruction from the number of parts read, which keeps the steps in
        // proportion to the model. The cast makes the product 64 bits wide.
        stepsLeft = StepAllowance + static_cast<u64>(MaximumStepsPerPart) * partMap.GetSize();
        instructionRefused = false;
        for (const RefPointer<Element>& event : child->GetChildren())
        {
            // A refused instruction keeps the events read so far, and the next instruction starts
            // afresh.
            if (instructionRefused)
                break;
            if (NameIs(*event, "Step"))
                result = ReadStep(*event, instruction.events, 1) && result;
            else if (NameIs(*event, "Camera"))
                result = ReadCameraEvent(*event, instruction.events) && result;
        }
    }
    return result;
}

// Appends the step to the events around it, then reads its children in one pass, so that parts,
// steps and camera changes keep their document order. AdmitStep bounds the recursion; a step
// directly in an instruction has depth 1.
bool ModelLoaderQBZML5::ReadStep(const Element& element, Events& events, u32 depth)
{
    if (!AdmitStep(depth))
        return false;
    RefPointer<Scene::BIStep> step = Make<Scene::BIStep>();
    events.Append(RefPointer<Scene::BIEvent>(step));
    GetText(element, "name", step->name);
    GetBool(element, "exploded", step->exploded);
    if (step->exploded)
        ReadVector(element, "a", step->explodeDirection);
    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
    {
        // Tested before each child, because a nested step may have refused the instruction. This
        // ends the loops of the enclosing steps one after another.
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

// An element without a cameraRef is no fault: ResolveCameraRef then succeeds with a null camera,
// and the event is appended with it.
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
    // A missing ID and an unknown one both end as null and are reported alike.
    Scene::Part* const* found = GetNumber(element, "partRef", id) ? partMap.Lookup(id) : nullptr;
    if (found == nullptr)
    {
        RecordError(new BIError(BIError::nonExistingPart));
        return false;
    }
    RefPointer<Scene::BIPart> event = Make<Scene::BIPart>(*found);
    GetBool(element, "exploded", event->exploded);
    if (event->exploded)
        ReadTransformation(element, event->transformation);
    events.Append(RefPointer<Scene::BIEvent>(event));
    return true;
}

// Returns true for an element of another name, so callers can pass every child without a test. The
// behavior is appended before its name is looked up, so one without a name stays in the list,
// empty, and makes the result false.
bool ModelLoaderQBZML5::ReadBehavior(const Element& element, BasicArray<StorageScene2::Behavior>& behaviors)
{
    if (!NameIs(element, "Behavior"))
        return true;
    behaviors.Append(Scene::Behavior());
    Scene::Behavior& behavior = behaviors.GetLast();
    const AString* name = element.FindAttribute("BehaviorName");
    if (name == nullptr)
    {
        RecordError(new ContentError(ContentError::missingBehaviorName));
        return false;
    }
    element.DecodeText(*name, behavior.name);
    bool result = true;
    for (const RefPointer<Element>& child : element.GetChildren())
        result = ReadBehaviorAttribute(*child, behavior) && result;
    return result;
}

bool ModelLoaderQBZML5::ReadBehaviorAttribute(const Element& element, StorageScene2::Behavior& behavior)
{
    if (!NameIs(element, "Attribute"))
        return true;
    Scene::Attribute attribute;
    GetText(element, "Key", attribute.key);
    GetText(element, "Value", attribute.value);
    // This covers a missing Key as well, since GetText then leaves the string empty.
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

// Only the first fault of an instruction is recorded: from then on instructionRefused turns steps
// away without another error, until the next instruction clears it.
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

// Clears `camera` first, so no earlier value is left in it. The result is also true when the
// element gives no camera ID; it is false only for an ID that no camera has, which the callers
// record.
bool ModelLoaderQBZML5::ResolveCameraRef(const Element& element, RefPointer<StorageScene2::Camera>& camera) const
{
    camera = nullptr;
    u32 id = 0;
    if (!GetNumber(element, "cameraRef", id))
        return true;
    Scene::Camera* const* found = cameraMap.Lookup(id);
    if (found == nullptr)
        return false;
    camera = *found;
    return true;
}

// Replaces a brick that has to be split. A part whose brick is null afterwards was dropped, and
// its IDs leave the maps so that no later element can refer to it. The brick's own list is cleared
// only after that loop, as it may be what still keeps the dropped parts alive.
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
    // Keeps the item numbers of the old brick under the first new one, for JoinAssemblyParts.
    splitItemNos[first.Get()] = brick.itemNos;
    brickMap.Erase(brickID);
}

// Without a database there is no join, and the bricks stay as they were read.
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

// Does nothing for a document without a brick set version: the part is neither moved nor given
// bones. The placement is corrected first, so that bones placed from the stored one start from the
// corrected place.
void ModelLoaderQBZML5::FixPart(StorageScene2::Part& part) const
{
    if (brickSetVersion.major == 0)
        return;
    QBZML5PlacementCorrection::Apply(part, brickSetVersion);
    // A flexible part stored with one bone gets the bones of its design, placed from that one.
    if (const Primitive* primitive = FindPrimitive(part.designID))
        StoredPartCompletion::CompleteFlexibleBones(part, *primitive);
}

// Null without a database, which makes the callers skip the completion steps that need the design.
const Primitive* ModelLoaderQBZML5::FindPrimitive(u32 designID) const
{
    return brickDatabase ? brickDatabase->GetPrimitive(designID) : nullptr;
}

} // namespace VARO
