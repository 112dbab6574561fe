#pragma once

#include "Base/Types.h"
#include "Base/Version.h"

namespace VARO {

struct OpenGLDispatch;

// What the driver offers, read once from its version and extension strings and
// cut down by the compatibility-mode level.
class OpenGLExtensions
{
public:
    // Every flag false, both versions 0.
    OpenGLExtensions() = default;
    // Reads the strings through the table, on the current context. A driver that
    // gives no extension string leaves every flag false and both versions 0.
    OpenGLExtensions(u32 compatibilityModeLevel, const OpenGLDispatch& gl);

    bool textureCompression = false;
    bool textureCubeMap = false;
    bool multitexture = false;
    bool vertexBufferObject = false;
    bool texture3D = false;
    bool textureCubeMapEXT = false;
    bool textureFloat = false;
    bool vertexArray = false;
    bool fence = false;
    bool vertexArrayRange2 = false;
    bool vertexProgramNV = false;
    bool framebufferObject = false;
    bool multipleRenderTargets = false;
    bool openGL20 = false;
    bool glsl120 = false;
    bool shaderObjects = false;
    bool vertexBlend = false;
    bool occlusionQuery = false;
    bool occlusionQueryNV = false;
    bool occlusionTestHP = false;
    bool anyOcclusionQuery = false;
    // Drawing many copies of one buffer in one call, each with attributes of its own.
    bool instancedArrays = false;
    Version glVersion{0, 0, 0, 0};
    Version glslVersion{0, 0, 0, 0};

private:
    void Detect(const char* extensions, const OpenGLDispatch& gl);
    void ApplyCompatibilityModeLevel(u32 level);
};

} // namespace VARO
