#pragma once

#include "Base/Object.h"

namespace VARO {

class Render;

// A shader program as the renderer switches it.
class Shader : public virtual Object
{
public:
    virtual void Bind(Render* render) = 0;
    virtual void Unbind(Render* render) = 0;
};

} // namespace VARO
