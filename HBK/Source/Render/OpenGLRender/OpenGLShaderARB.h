#pragma once

#include "Render/OpenGLRender/OpenGLShader.h"

namespace VARO {

class OpenGLSharedShaderARB;

// A program of the ARB shader-object extension; it has no attribute variables.
class OpenGLShaderARB : public OpenGLShader
{
public:
    explicit OpenGLShaderARB(OpenGLRender* render);
    ~OpenGLShaderARB() override;

    // Called once, right after construction; pixel may be null. False when
    // the program does not validate (the driver's log goes to the verbose trace).
    bool LinkProgram(const OpenGLSharedShaderARB* vertex, const OpenGLSharedShaderARB* pixel);

    void Bind(Render* render) override;
    void Unbind(Render* render) override;
    s32 GetUniformLocation(const AString& name) override;

    GLhandleARB GetProgram() const { return program; }

private:
    GLhandleARB program = 0;
};

} // namespace VARO
