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
    bool TakesInstancePlacements() const override { return takesInstancePlacements; }

    GLuint GetProgram() const { return program; }

    // The three rows of a copy's placement (mesh to world, translation in w) are the
    // vertex attributes "instanceRowX", "instanceRowY" and "instanceRowZ", bound at
    // these fixed locations in every program, so that one set of constant values (the
    // identity's rows) serves every program outside instanced draws. Drivers that alias
    // the built-in attributes with numbered ones leave these to no built-in the shading
    // language has (1 is the fixed pipeline's vertex weight).
    static constexpr GLuint kInstanceRowLocations[3] = {1, 6, 7};
    // Gives the rows the identity's values, as every draw of one copy needs them.
    static void ResetInstanceRows(const OpenGLDispatch& gl);

private:
    GLuint program = 0;
    bool takesInstancePlacements = false;
};

} // namespace VARO
