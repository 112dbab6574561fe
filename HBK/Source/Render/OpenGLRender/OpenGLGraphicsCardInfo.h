#pragma once

#include "Render/OpenGLRender/GraphicsCardInfo.h"

namespace VARO {

class OpenGLRender;

// The graphics card report with the OpenGL and GLSL versions the renderer found.
class OpenGLGraphicsCardInfo : public GraphicsCardInfo
{
public:
    // The renderer is not counted and must outlive the report.
    explicit OpenGLGraphicsCardInfo(OpenGLRender* owner) : render(owner) {}

    String ToString() const override;

private:
    OpenGLRender* render;
};

} // namespace VARO
