/*
 * Deletes the stage's shader object; OpenGL keeps it alive while a program has it attached.
 */
#include "Render/OpenGLRender/OpenGLSharedShader20.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLSharedShader20::~OpenGLSharedShader20()
{
    VARO_OPENGL_GUARDED({ render->GetDispatch().DeleteShader(handle); });
}

} // namespace VARO
