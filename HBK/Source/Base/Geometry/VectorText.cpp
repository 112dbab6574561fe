#include "Base/Geometry/VectorText.h"

#include "Base/String.h"
#include "Base/ValueText.h"

namespace VARO {

namespace {

// Reads count floats at pos, stepping over one separator character between them.
bool ReadSeparatedFloats(float* values, int count, const String& text, u32& pos)
{
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            ++pos;
        if (!FromString(values[i], text, pos))
            return false;
    }
    return true;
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
    return ReadSeparatedFloats(&value.x, 2, text, pos);
}

bool FromString(Vector3& value, const String& text, u32& pos)
{
    return ReadSeparatedFloats(&value.x, 3, text, pos);
}

} // namespace VARO
