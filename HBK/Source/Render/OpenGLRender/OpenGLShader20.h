#pragma once

#include "Render/OpenGLRender/OpenGLShader.h"

namespace VARO {

class OpenGLSharedShader20;

// A program of the OpenGL 2.0 shading API.
class OpenGLShader20 : public OpenGLShader
{
public:
    explicit OpenGLShader20(OpenGLRender* render);
    ~OpenGLShader20() override;

    // Called once, right after construction; pixel may be null. False when
    // the program does not link (the driver's log goes to the verbose trace).
    bool LinkProgram(const OpenGLSharedShader20* vertex, const OpenGLSharedShader20* pixel);

    void Bind(Render* render) override;
    void Unbind(Render* render) override;
    s32 GetUniformLocation(const AString& name) override;
    s32 GetAttribLocation(const AString& name) override;

    GLuint GetProgram() const { return program; }

private:
    GLuint program = 0;
};

} // namespace VARO
