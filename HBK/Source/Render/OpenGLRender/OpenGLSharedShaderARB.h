#pragma once

#include "Render/OpenGLRender/OpenGLSharedShader.h"

namespace VARO {

// A stage compiled with the ARB shader-object extension.
class OpenGLSharedShaderARB : public OpenGLSharedShader
{
public:
    using OpenGLSharedShader::OpenGLSharedShader;
    ~OpenGLSharedShaderARB() override;
};

} // namespace VARO
