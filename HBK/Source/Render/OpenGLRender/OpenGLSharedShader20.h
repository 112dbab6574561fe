#pragma once

#include "Render/OpenGLRender/OpenGLSharedShader.h"

namespace VARO {

// A stage compiled with the OpenGL 2.0 shading API.
class OpenGLSharedShader20 : public OpenGLSharedShader
{
public:
    using OpenGLSharedShader::OpenGLSharedShader;
    ~OpenGLSharedShader20() override;
};

} // namespace VARO
