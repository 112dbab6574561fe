#include "ModelIO/LDrawQBZContext.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "ModelIO/LDrawUnits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VARO {

namespace {

// Stands for a number the row does not give.
constexpr u32 Missing = 0xFFFFFFFF;

bool Is(const char* name, const char* expected)
{
    return StrCmp(name, expected) == 0;
}

// Base 10; a negative value or one above 32 bits gives Missing.
u32 ReadNumber(const char* value)
{
    return StrToUInt32(value, nullptr, 10);
}

// A value that is not finite keeps the default: a mapping never moves a part to infinity.
void ReadFloat(const char* value, float& target)
{
    const float parsed = StrToFloat(value, nullptr);
    if (std::isfinite(parsed))
        target = parsed;
}

// A joint's number: finite and within any model's reach, else the joint is not read.
bool ReadJointNumber(const char* value, float& target)
{
    constexpr float Largest = 1.0e6f;
    const float parsed = StrToFloat(value, nullptr);
    if (!std::isfinite(parsed) || std::fabs(parsed) > Largest)
        return false;
    target = parsed;
    return true;
}

String ReadName(const char* value)
{
    return DecodeString(TextEncoding::UTF8, value, StrLen(value));
}

} // namespace

void LDrawQBZContext::PushHandlers(StartHandler start, EndHandler end)
{
    handlers.Append(Pair<StartHandler, EndHandler>{start, end});
}

// The document-level pair stays at the bottom whatever the document holds.
void LDrawQBZContext::PopHandlers()
{
    if (handlers.GetSize() > 1)
        handlers.RemoveLast();
}

void LDrawQBZContext::OnStartElement(const char* name, const char** attributes)
{
    (this->*handlers.GetLast().first)(name, attributes);
}

void LDrawQBZContext::OnEndElement(const char* name)
{
    (this->*handlers.GetLast().second)(name);
}

void LDrawQBZContext::OnRootStart(const char* name, const char** attributes)
{
    refusal.Clear();
    if (!Is(name, "LDrawMapping"))
    {
        PushHandlers(&LDrawQBZContext::OnSkipStart, &LDrawQBZContext::OnSkipEnd);
        return;
    }
    // A document that names no major version is of none we know.
    majorVersion = 0;
    minorVersion = 0;
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "versionMajor") || Is(attribute[0], "version"))
            majorVersion = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "versionMinor"))
            minorVersion = ReadNumber(attribute[1]);
    }
    if (majorVersion != 1)
    {
        refusal.Refuse("Invalid XML version");
        return;
    }
    PushHandlers(&LDrawQBZContext::OnMappingStart, &LDrawQBZContext::OnMappingEnd);
}

void LDrawQBZContext::OnRootEnd(const char*) {}

void LDrawQBZContext::OnMappingStart(const char* name, const char** attributes)
{
    if (Is(name, "Material"))
        ReadMaterial(attributes);
    else if (Is(name, "Brick"))
        ReadBrick(attributes);
    else if (Is(name, "Assembly"))
        ReadAssembly(attributes);
    else if (Is(name, "Transformation"))
        ReadTransformation(attributes);
    else
        PushHandlers(&LDrawQBZContext::OnSkipStart, &LDrawQBZContext::OnSkipEnd);
}

void LDrawQBZContext::OnMappingEnd(const char* name)
{
    if (Is(name, "LDrawMapping"))
        PopHandlers();
}

void LDrawQBZContext::OnAssemblyStart(const char* name, const char** attributes)
{
    if (Is(name, "Part"))
        ReadAssemblyPart(attributes);
    else
        PushHandlers(&LDrawQBZContext::OnSkipStart, &LDrawQBZContext::OnSkipEnd);
}

void LDrawQBZContext::OnAssemblyEnd(const char* name)
{
    if (Is(name, "Assembly"))
        PopHandlers();
}

void LDrawQBZContext::OnSkipStart(const char*, const char**)
{
    PushHandlers(&LDrawQBZContext::OnSkipStart, &LDrawQBZContext::OnSkipEnd);
}

void LDrawQBZContext::OnSkipEnd(const char*)
{
    PopHandlers();
}

void LDrawQBZContext::ReadMaterial(const char** attributes)
{
    u32 colour = Missing;
    u32 material = Missing;
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "ldraw"))
            colour = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "varo"))
            material = ReadNumber(attribute[1]);
    }
    if (colour == Missing || material == Missing)
    {
        refusal.Refuse("Invalid color mapping values");
        return;
    }
    AddMaterial(colour, material);
}

void LDrawQBZContext::ReadBrick(const char** attributes)
{
    String ldrawName;
    u32 designID = Missing;
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "ldraw"))
            ldrawName = ReadName(attribute[1]);
        else if (Is(attribute[0], "varo"))
            designID = ReadNumber(attribute[1]);
    }
    if (designID == Missing || ldrawName.IsEmpty())
    {
        refusal.Refuse("Invalid partId mapping values");
        return;
    }
    AddBrick(ldrawName, designID);
}

void LDrawQBZContext::ReadAssembly(const char** attributes)
{
    String ldrawName;
    u32 designID = 0;
    Vector3 referencePoint(0.0f, 0.0f, 0.0f);
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        if (Is(attribute[0], "ldraw"))
            ldrawName = ReadName(attribute[1]);
        else if (Is(attribute[0], "varo"))
            designID = ReadNumber(attribute[1]);
        else if (Is(attribute[0], "tx"))
            ReadFloat(attribute[1], referencePoint.x);
        else if (Is(attribute[0], "ty"))
            ReadFloat(attribute[1], referencePoint.y);
        else if (Is(attribute[0], "tz"))
            ReadFloat(attribute[1], referencePoint.z);
    }
    if (designID == 0 || ldrawName.IsEmpty())
    {
        refusal.Refuse("Invalid ldrawPart or VARO assembly id");
        return;
    }
    AddAssembly(ldrawName, designID, referencePoint);
    PushHandlers(&LDrawQBZContext::OnAssemblyStart, &LDrawQBZContext::OnAssemblyEnd);
}

void LDrawQBZContext::ReadTransformation(const char** attributes)
{
    String ldrawName;
    Vector3 translation(0.0f, 0.0f, 0.0f);
    Vector3 axis(0.0f, 1.0f, 0.0f);
    float angle = 0.0f;
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        const char* key = attribute[0];
        const char* value = attribute[1];
        if (Is(key, "ldraw"))
            ldrawName = ReadName(value);
        else if (Is(key, "tx"))
            ReadFloat(value, translation.x);
        else if (Is(key, "ty"))
            ReadFloat(value, translation.y);
        else if (Is(key, "tz"))
            ReadFloat(value, translation.z);
        else if (Is(key, "ax"))
            ReadFloat(value, axis.x);
        else if (Is(key, "ay"))
            ReadFloat(value, axis.y);
        else if (Is(key, "az"))
            ReadFloat(value, axis.z);
        else if (Is(key, "angle"))
            ReadFloat(value, angle);
    }
    Matrix3D transformation;
    transformation.SetRotation(axis, angle);
    transformation.Translate(translation);
    AddTransformation(ldrawName, transformation);
}

void LDrawQBZContext::ReadAssemblyPart(const char** attributes)
{
    // The numbers in the order of an LDraw part line; a number the row leaves out counts as 0.
    static constexpr const char* Keys[12] = {"m0", "m1", "m2", "m3", "m4",  "m5",
                                             "m6", "m7", "m8", "m9", "m10", "m11"};
    String ldrawName;
    u32 colour = 0;
    float numbers[12] = {};
    LdrawMapXMLLoader::AssemblyJoint joint;
    joint.minimum = -std::numbers::pi_v<float>;
    joint.maximum = std::numbers::pi_v<float>;
    bool jointValid = true;
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2)
    {
        if (ReadAssemblyJoint(attribute[0], attribute[1], joint, jointValid))
            continue;
        if (Is(attribute[0], "ldraw"))
        {
            ldrawName = ReadName(attribute[1]);
            continue;
        }
        if (Is(attribute[0], "color"))
        {
            colour = ReadNumber(attribute[1]);
            continue;
        }
        for (u32 index = 0; index < 12; ++index)
        {
            if (Is(attribute[0], Keys[index]))
                ReadFloat(attribute[1], numbers[index]);
        }
    }
    Matrix3D placement;
    for (u32 index = 0; index < 12; ++index)
        placement.m[LDrawUnits::PartLineElements[index]] = numbers[index];
    CheckAssemblyJoint(joint, jointValid);
    AddAssemblyPart(LdrawMapXMLLoader::AssemblyPart{ldrawName, colour, placement, joint});
}

// The joint attributes of a "Part" row: "on" (the index of the part it hangs on), "jx jy jz"
// (the joint's point), "ax ay az" (the turn axis, absent for a rigid joint) and "min" "max"
// (the turn's limits in radians, all round without them). False for any other key.
bool LDrawQBZContext::ReadAssemblyJoint(const char* key, const char* value,
                                        LdrawMapXMLLoader::AssemblyJoint& joint, bool& valid)
{
    static constexpr const char* PointKeys[3] = {"jx", "jy", "jz"};
    static constexpr const char* AxisKeys[3] = {"ax", "ay", "az"};
    float* const point[3] = {&joint.point.x, &joint.point.y, &joint.point.z};
    float* const axis[3] = {&joint.axis.x, &joint.axis.y, &joint.axis.z};
    if (Is(key, "on"))
    {
        joint.on = ReadNumber(value);
        joint.present = joint.on != Missing;
        valid = valid && joint.present;
        return true;
    }
    for (u32 index = 0; index < 3; ++index)
    {
        if (Is(key, PointKeys[index]))
        {
            valid = ReadJointNumber(value, *point[index]) && valid;
            return true;
        }
        if (Is(key, AxisKeys[index]))
        {
            joint.turns = true;
            valid = ReadJointNumber(value, *axis[index]) && valid;
            return true;
        }
    }
    if (Is(key, "min") || Is(key, "max"))
    {
        valid = ReadJointNumber(value, Is(key, "min") ? joint.minimum : joint.maximum) && valid;
        return true;
    }
    return false;
}

// A joint with a bad number, a zero axis or limits the wrong way round is dropped whole:
// the part then stands rigidly where the row puts it. Limits beyond a full turn either way
// mean all round.
void LDrawQBZContext::CheckAssemblyJoint(LdrawMapXMLLoader::AssemblyJoint& joint, bool valid)
{
    constexpr float HalfTurn = std::numbers::pi_v<float>;
    joint.minimum = std::max(joint.minimum, -HalfTurn);
    joint.maximum = std::min(joint.maximum, HalfTurn);
    const float axisLength = joint.axis.GetLength();
    if (joint.turns && axisLength > 1.0e-6f && std::isfinite(axisLength))
        joint.axis = joint.axis * (1.0f / axisLength);
    else if (joint.turns)
        valid = false;
    if (!valid || !joint.present || (joint.turns && joint.minimum > joint.maximum))
        joint = LdrawMapXMLLoader::AssemblyJoint();
}

// A joint on a part that is not an earlier one of the assembly is ignored: the part
// then stands rigidly where the row puts it.
void LDrawQBZContext::AppendAssemblyPart(LdrawMapXMLLoader::Assembly* assembly,
                                         const LdrawMapXMLLoader::AssemblyPart& part)
{
    if (assembly == nullptr)
        return;
    LdrawMapXMLLoader::AssemblyPart added = part;
    if (added.joint.present && added.joint.on >= assembly->parts.GetSize())
        added.joint = LdrawMapXMLLoader::AssemblyJoint();
    assembly->parts.Append(added);
}

} // namespace VARO
