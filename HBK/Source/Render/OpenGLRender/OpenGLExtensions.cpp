/*
 * Turns the driver's version and extension strings into feature flags, then switches flags off
 * according to the compatibility level. Detection runs first and sets flags from the strings; the
 * level step only ever clears them, so it has to come second and can never enable something the
 * driver did not list. The two version numbers are left as detected, which means that a flag, not
 * a version, tells whether a feature may be used.
 */
#include "Render/OpenGLRender/OpenGLExtensions.h"

#include "Base/String.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <initializer_list>
#include <string>

namespace VARO {

namespace {

// A version string such as "2.1 Mesa 23.2.1": the dotted numbers at its start.
Version ParseVersion(const GLubyte* text)
{
    // A null string, which GetString gives on an error, yields version 0, and that fails each
    // minimum checked below.
    Version version{0, 0, 0, 0};
    if (text == nullptr)
        return version;
    u32 position = 0;
    FromString(version, String(reinterpret_cast<const char*>(text)), position);
    return version;
}

// Names are searched as written followed by one blank, in a list that ends in
// a blank; a name that is the tail of a longer one matches too.
class ExtensionList
{
public:
    // The added blank lets the last name of the list match like the others.
    explicit ExtensionList(const char* extensions) : text(std::string(extensions) + ' ') {}

    // The blank after the name keeps a longer name from matching: "GL_ARB_occlusion_query" is not
    // found in "GL_ARB_occlusion_query2 ". Nothing is required in front of it, so
    // "ARB_multitexture" is found inside "GL_ARB_multitexture ".
    bool Has(const char* name) const { return text.find(std::string(name) + ' ') != std::string::npos; }
    bool HasAll(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
        {
            if (!Has(name))
                return false;
        }
        // An empty list of names counts as present.
        return true;
    }

private:
    std::string text;
};

constexpr Version kOpenGL20{2, 0, 0, 0};
// The second number is 20, not 2, as GLSL writes its versions with two digits after the dot:
// "1.20".
constexpr Version kGLSL120{1, 20, 0, 0};
constexpr Version kOpenGL33{3, 3, 0, 0};

} // namespace

// Needs a table whose GetString works; with the throwing entry in its place the exception leaves
// the constructor.
OpenGLExtensions::OpenGLExtensions(u32 compatibilityModeLevel, const OpenGLDispatch& gl)
{
    // Core-profile contexts give null here, because they list extensions one at a time instead.
    const GLubyte* extensions = gl.GetString(GL_EXTENSIONS);
    if (extensions == nullptr)
        return;
    Detect(reinterpret_cast<const char*>(extensions), gl);
    ApplyCompatibilityModeLevel(compatibilityModeLevel);
    // These two end up false at any level, whatever the driver lists.
    fence = false;
    occlusionQueryNV = false;
}

void OpenGLExtensions::Detect(const char* extensionText, const OpenGLDispatch& gl)
{
    const ExtensionList list(extensionText);
    glVersion = ParseVersion(gl.GetString(GL_VERSION));

    textureCompression = list.Has("GL_ARB_texture_compression");
    textureCubeMap = list.Has("GL_ARB_texture_cube_map");
    multitexture = list.Has("ARB_multitexture");
    vertexBufferObject = list.Has("GL_ARB_vertex_buffer_object");
    texture3D = list.Has("GL_EXT_texture3D");
    // The EXT flag is set only when the ARB extension is absent, so at most one of the two
    // cube-map flags is true.
    textureCubeMapEXT = !textureCubeMap && list.Has("GL_EXT_texture_cube_map");
    textureFloat = list.Has("GL_ARB_texture_float");
    vertexArray = list.Has("EXT_vertex_array");
    fence = list.Has("GL_NV_fence");
    vertexArrayRange2 = list.Has("GL_NV_vertex_array_range2");
    vertexProgramNV = list.Has("GL_NV_vertex_program");
    framebufferObject = list.Has("GL_EXT_framebuffer_object");
    // Several render targets need a framebuffer object to be attached to, so the draw-buffers
    // extension alone is not enough.
    multipleRenderTargets = framebufferObject && list.Has("GL_ARB_draw_buffers");
    // The four extensions are useful only together: the language, the object API and both shader
    // stages.
    shaderObjects = list.HasAll({"GL_ARB_shading_language_100", "GL_ARB_shader_objects", "GL_ARB_fragment_shader",
                                 "GL_ARB_vertex_shader"});
    vertexBlend = list.Has("GL_ARB_vertex_blend");
    occlusionQuery = list.Has("GL_ARB_occlusion_query");
    occlusionQueryNV = list.Has("GL_NV_occlusion_query");
    occlusionTestHP = list.Has("GL_HP_occlusion_test");
    anyOcclusionQuery = occlusionQuery || occlusionQueryNV || occlusionTestHP;

    openGL20 = glVersion >= kOpenGL20;
    // Contexts before 2.0 do not know this query as a core one, so it is skipped and glslVersion
    // stays 0, which makes glsl120 and instancedArrays false as well.
    if (openGL20)
        glslVersion = ParseVersion(gl.GetString(GL_SHADING_LANGUAGE_VERSION));
    glsl120 = glslVersion >= kGLSL120;
    // Instancing is core from OpenGL 3.3 on. An older context, say 2.1 with GLSL 1.20, needs both
    // extensions: one for per-instance attributes, the other for the instanced draw call.
    instancedArrays = glsl120 && (glVersion >= kOpenGL33 ||
                                  list.HasAll({"GL_ARB_instanced_arrays", "GL_ARB_draw_instanced"}));
}

// The steps add up, as each test is a lower bound: level 60 applies the cuts of 20, 40 and 60,
// level 100 applies all of them, and a level below 20 changes nothing.
void OpenGLExtensions::ApplyCompatibilityModeLevel(u32 level)
{
    // Flags derived from others during detection are cleared by hand here, since they are not
    // worked out again.
    if (level >= 20)
    {
        textureFloat = false;
        multipleRenderTargets = false;
        openGL20 = false;
        glsl120 = false;
        shaderObjects = false;
        instancedArrays = false;
    }
    if (level >= 40)
        framebufferObject = false;
    if (level >= 60)
        vertexBufferObject = false;
    // From here on no feature flag is left set, and only the version numbers keep what was read.
    if (level >= 80)
    {
        texture3D = false;
        multitexture = false;
        textureCompression = false;
        textureCubeMap = false;
        textureCubeMapEXT = false;
        vertexArray = false;
        fence = false;
        vertexArrayRange2 = false;
        vertexProgramNV = false;
        vertexBlend = false;
        occlusionQuery = false;
        occlusionQueryNV = false;
        occlusionTestHP = false;
        anyOcclusionQuery = false;
    }
}

} // namespace VARO
