#pragma once

#include "Render/OpenGLRender/OpenGLTexture.h"

namespace VARO {

// A cube map of six faces given at creation, drawn with reflection-map
// texture coordinates.
class OpenGLTextureCube : public OpenGLTexture
{
public:
    static constexpr u32 kFaceCount = 6;

    explicit OpenGLTextureCube(OpenGLRender* render);

    bool Create(const CreateArgsCube& args);

    s32 GetType() const override { return kCube; }

protected:
    void GenerateReflectionCoordinates();
};

} // namespace VARO
