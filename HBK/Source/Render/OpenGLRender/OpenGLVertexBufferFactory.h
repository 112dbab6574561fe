#pragma once

#include "Base/SpecificObjectFactory.h"

namespace VARO {

class OpenGLRender;

// Makes the vertex buffer kind the renderer can draw: buffer objects for
// geometry that does not change (when the driver has them), client arrays
// otherwise.
class OpenGLVertexBufferFactory : public SpecificObjectFactory
{
public:
    explicit OpenGLVertexBufferFactory(OpenGLRender* owner) : render(owner) {}

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;

private:
    OpenGLRender* render;
};

} // namespace VARO
