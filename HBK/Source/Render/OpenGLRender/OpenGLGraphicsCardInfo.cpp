/*
 * Extends the base card report with two labelled lines for the OpenGL and GLSL versions, read from
 * the renderer's extensions whenever the text is built.
 */
#include "Render/OpenGLRender/OpenGLGraphicsCardInfo.h"

#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

String OpenGLGraphicsCardInfo::ToString() const
{
    String text = GraphicsCardInfo::ToString();
    const OpenGLExtensions& extensions = render->GetExtensions();
    text += "OpenGL version: ";
    VARO::ToString(extensions.glVersion, text);
    text += "\nGLSL version: ";
    VARO::ToString(extensions.glslVersion, text);
    text += "\n";
    return text;
}

} // namespace VARO
