#include "Render/OpenGLRender/OpenGLExtensions.h"

#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// The flags in declaration order, so a whole record compares at once.
std::vector<bool> Flags(const OpenGLExtensions& e)
{
    return {e.textureCompression, e.textureCubeMap,    e.multitexture,     e.vertexBufferObject,
            e.texture3D,          e.textureCubeMapEXT, e.textureFloat,     e.vertexArray,
            e.fence,              e.vertexArrayRange2, e.vertexProgramNV,  e.framebufferObject,
            e.multipleRenderTargets, e.openGL20,       e.glsl120,          e.shaderObjects,
            e.vertexBlend,        e.occlusionQuery,    e.occlusionQueryNV, e.occlusionTestHP,
            e.anyOcclusionQuery};
}

struct LevelCase
{
    u32 level;
    std::vector<bool> flags;
};

TEST(OpenGLExtensionsTest, EachCompatibilityLevelClearsItsGroupAndThoseBelow)
{
    constexpr bool T = true;
    constexpr bool F = false;
    // compression, cubeMap, multitexture, VBO, 3D, cubeMapEXT, float, vertexArray, fence, VAR2, vpNV, FBO,
    // MRT, GL2.0, GLSL1.20, shaderObjects, vertexBlend, occlusion, occlusionNV, occlusionHP, anyOcclusion
    const LevelCase cases[] = {
        {0, {T, T, T, T, T, F, T, T, F, T, T, T, T, T, T, T, T, T, F, T, T}},
        {19, {T, T, T, T, T, F, T, T, F, T, T, T, T, T, T, T, T, T, F, T, T}},
        {20, {T, T, T, T, T, F, F, T, F, T, T, T, F, F, F, F, T, T, F, T, T}},
        {40, {T, T, T, T, T, F, F, T, F, T, T, F, F, F, F, F, T, T, F, T, T}},
        {60, {T, T, T, F, T, F, F, T, F, T, T, F, F, F, F, F, T, T, F, T, T}},
        {80, std::vector<bool>(21, false)},
        {100, std::vector<bool>(21, false)},
    };
    for (const LevelCase& levelCase : cases)
    {
        OpenGLRecorder recorder;
        AnswerAsCapableDriver(recorder);
        const OpenGLExtensions extensions(levelCase.level, recorder.GetDispatch());
        EXPECT_EQ(Flags(extensions), levelCase.flags) << "level " << levelCase.level;
        // The versions survive every level.
        EXPECT_EQ(extensions.glVersion, (Version{2, 1, 0, 0})) << "level " << levelCase.level;
        EXPECT_EQ(extensions.glslVersion, (Version{1, 20, 0, 0})) << "level " << levelCase.level;
    }
}

TEST(OpenGLExtensionsTest, ADriverWithoutAnExtensionStringKnowsNothing)
{
    OpenGLRecorder recorder;
    recorder.SetString(GL_VERSION, "2.1");
    const OpenGLExtensions extensions(0, recorder.GetDispatch());
    EXPECT_EQ(Flags(extensions), std::vector<bool>(21, false));
    EXPECT_EQ(extensions.glVersion, (Version{0, 0, 0, 0}));
    EXPECT_FALSE(recorder.Contains(OpenGLRecorder::Call("glGetString", GL_VERSION)));
}

TEST(OpenGLExtensionsTest, NamesAreMatchedWithATrailingBlank)
{
    struct Case
    {
        const char* extensions;
        bool textureCubeMap;
        bool textureCubeMapEXT;
        bool multitexture;
        bool framebufferObject;
        bool multipleRenderTargets;
        bool occlusionQueryNV;
        bool anyOcclusionQuery;
    };
    const Case cases[] = {
        // The ARB cube map hides the EXT one.
        {"GL_ARB_texture_cube_map GL_EXT_texture_cube_map", true, false, false, false, false, false, false},
        {"GL_EXT_texture_cube_map", false, true, false, false, false, false, false},
        // The NV occlusion query counts as some occlusion query, but is never used itself.
        {"GL_NV_occlusion_query", false, false, false, false, false, false, true},
        // A prefix of a longer name is no match; a tail is (the searched name has no "GL_").
        {"GL_ARB_multitexture_extra GL_EXT_framebuffer_object_blit", false, false, false, false, false, false, false},
        {"GL_ARB_multitexture", false, false, true, false, false, false, false},
        // Draw buffers without framebuffer objects give no multiple render targets.
        {"GL_ARB_draw_buffers", false, false, false, false, false, false, false},
        {"GL_EXT_framebuffer_object GL_ARB_draw_buffers", false, false, false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        OpenGLRecorder recorder;
        recorder.SetString(GL_EXTENSIONS, c.extensions);
        recorder.SetString(GL_VERSION, "1.5");
        const OpenGLExtensions e(0, recorder.GetDispatch());
        EXPECT_EQ(e.textureCubeMap, c.textureCubeMap) << c.extensions;
        EXPECT_EQ(e.textureCubeMapEXT, c.textureCubeMapEXT) << c.extensions;
        EXPECT_EQ(e.multitexture, c.multitexture) << c.extensions;
        EXPECT_EQ(e.framebufferObject, c.framebufferObject) << c.extensions;
        EXPECT_EQ(e.multipleRenderTargets, c.multipleRenderTargets) << c.extensions;
        EXPECT_EQ(e.occlusionQueryNV, c.occlusionQueryNV) << c.extensions;
        EXPECT_EQ(e.anyOcclusionQuery, c.anyOcclusionQuery) << c.extensions;
    }
}

TEST(OpenGLExtensionsTest, VersionsDecideOpenGL20AndGLSL120)
{
    struct Case
    {
        const char* glVersion;
        const char* glslVersion;
        Version expectedGL;
        Version expectedGLSL;
        bool openGL20;
        bool glsl120;
        bool readsGLSL;
    };
    const Case cases[] = {
        {"2.1 Mesa 22.3.6", "1.10", {2, 1, 0, 0}, {1, 10, 0, 0}, true, false, true},
        {"2.1", "1.20", {2, 1, 0, 0}, {1, 20, 0, 0}, true, true, true},
        {"4.5 (Compatibility Profile) Mesa", "4.1", {4, 5, 0, 0}, {4, 1, 0, 0}, true, true, true},
        // 1.2 is below 1.20: the parts compare as whole numbers.
        {"2.0", "1.2", {2, 0, 0, 0}, {1, 2, 0, 0}, true, false, true},
        // Below 2.0 the GLSL version is never read.
        {"1.5.0", "1.20", {1, 5, 0, 0}, {0, 0, 0, 0}, false, false, false},
        {"vendor text", "1.20", {0, 0, 0, 0}, {0, 0, 0, 0}, false, false, false},
    };
    for (const Case& c : cases)
    {
        OpenGLRecorder recorder;
        recorder.SetString(GL_EXTENSIONS, "");
        recorder.SetString(GL_VERSION, c.glVersion);
        recorder.SetString(GL_SHADING_LANGUAGE_VERSION, c.glslVersion);
        const OpenGLExtensions e(0, recorder.GetDispatch());
        EXPECT_EQ(e.glVersion, c.expectedGL) << c.glVersion;
        EXPECT_EQ(e.glslVersion, c.expectedGLSL) << c.glVersion;
        EXPECT_EQ(e.openGL20, c.openGL20) << c.glVersion;
        EXPECT_EQ(e.glsl120, c.glsl120) << c.glVersion;
        EXPECT_EQ(recorder.Contains(OpenGLRecorder::Call("glGetString", GL_SHADING_LANGUAGE_VERSION)), c.readsGLSL)
            << c.glVersion;
    }
}

} // namespace

TEST(OpenGLExtensionsTest, InstancedDrawingNeedsGLSL120AndEitherOpenGL33OrBothExtensions)
{
    struct Case
    {
        const char* glVersion;
        const char* glslVersion;
        const char* extensions;
        u32 level;
        bool instancedArrays;
    };
    const char* const both = "GL_ARB_instanced_arrays GL_ARB_draw_instanced";
    const Case cases[] = {
        {"3.3", "3.30", "", 0, true},
        {"4.5 (Compatibility Profile) Mesa", "4.50", "", 0, true},
        {"2.1", "1.20", both, 0, true},
        // One of the two: copies could be drawn but not placed apart, or the other way round.
        {"2.1", "1.20", "GL_ARB_instanced_arrays", 0, false},
        {"2.1", "1.20", "GL_ARB_draw_instanced", 0, false},
        // The rows are read by a shader of the shading language 1.20.
        {"2.1", "1.10", both, 0, false},
        // The compatibility levels that turn shaders off turn this off too.
        {"4.5 (Compatibility Profile) Mesa", "4.50", both, 20, false},
    };
    for (const Case& c : cases)
    {
        OpenGLRecorder recorder;
        recorder.SetString(GL_EXTENSIONS, c.extensions);
        recorder.SetString(GL_VERSION, c.glVersion);
        recorder.SetString(GL_SHADING_LANGUAGE_VERSION, c.glslVersion);
        const OpenGLExtensions e(c.level, recorder.GetDispatch());
        EXPECT_EQ(e.instancedArrays, c.instancedArrays)
            << c.glVersion << " / " << c.glslVersion << " / " << c.extensions << " / level " << c.level;
    }
}
