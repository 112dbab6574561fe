#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class OpenGLRender;

// One compiled shader stage, shared by every program linked from it. The
// shader factory's cache owns it; programs attach it by handle.
class OpenGLSharedShader : public Object
{
public:
    OpenGLSharedShader(OpenGLRender* owner, u32 name) : render(owner), handle(name) {}
    OpenGLSharedShader(const OpenGLSharedShader&) = delete;
    OpenGLSharedShader& operator=(const OpenGLSharedShader&) = delete;

    u32 GetHandle() const { return handle; }

protected:
    OpenGLRender* render;
    u32 handle;
};

} // namespace VARO
