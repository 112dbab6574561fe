/*
 * Converts two- and three-component vectors to and from text. Both readers gather pointers to the
 * target's own fields and let one helper fill them through ReadSeparatedFields, so floats are
 * parsed straight into the vector and not into a copy.
 */
#include "Base/Geometry/VectorText.h"

#include "Base/String.h"
#include "Base/ValueText.h"

namespace VARO {

namespace {

bool ReadSeparatedFloats(float* const* values, u32 count, const String& text, u32& pos)
{
    return ReadSeparatedFields(count, text, pos, [&](u32 index, u32& at) { return FromString(*values[index], text, at); });
}

} // namespace

void ToString(const Vector2& value, String& text)
{
    text.Append(value.x);
    text.Append(' ');
    text.Append(value.y);
}

bool FromString(Vector2& value, const String& text, u32& pos)
{
    float* const fields[] = {&value.x, &value.y};
    return ReadSeparatedFloats(fields, 2, text, pos);
}

bool FromString(Vector3& value, const String& text, u32& pos)
{
    float* const fields[] = {&value.x, &value.y, &value.z};
    return ReadSeparatedFloats(fields, 3, text, pos);
}

} // namespace VARO
