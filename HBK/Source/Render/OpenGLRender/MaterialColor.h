#pragma once

#include "Base/Color.h"

namespace VARO {

// The colours a material gives the fixed-function lighting, then its shininess.
struct MaterialColor
{
    Color diffuse;
    Color ambient;
    Color specular;
    Color emissive;
    float shininess = 0.0f;
};

} // namespace VARO
