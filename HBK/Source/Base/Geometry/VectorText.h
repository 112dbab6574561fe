#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class String;

// Appends x, one space, y.
void ToString(const Vector2& value, String& text);
// The components as floats with any one character between them; components read
// before a failure keep their new values.
bool FromString(Vector2& value, const String& text, u32& pos);
bool FromString(Vector3& value, const String& text, u32& pos);

} // namespace VARO
