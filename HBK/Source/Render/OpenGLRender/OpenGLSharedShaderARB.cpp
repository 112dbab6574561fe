/*
 * Deletes the stage's ARB object; OpenGL keeps it alive while a program has it attached.
 */
#include "Render/OpenGLRender/OpenGLSharedShaderARB.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLSharedShaderARB::~OpenGLSharedShaderARB()
{
    VARO_OPENGL_GUARDED({ render->GetDispatch().DeleteObjectARB(handle); });
}

} // namespace VARO
