#pragma once

#include "Base/AString.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "Support/MemoryPreferencesScope.h"

#include <map>
#include <string>

namespace VARO::Testing {

// Registers memory preferences for the test's lifetime and starts a fresh
// crash-guard run.
class PreferencesScope
{
public:
    PreferencesScope() { ResetOpenGLCrashReport(); }
    ~PreferencesScope()
    {
        SetGraphicsFailureHandler(nullptr);
        ResetOpenGLCrashReport();
    }
    PreferencesScope(const PreferencesScope&) = delete;
    PreferencesScope& operator=(const PreferencesScope&) = delete;

    MemoryPreferences& operator*() const { return *preferences; }
    MemoryPreferences* operator->() const { return &*preferences; }

private:
    MemoryPreferencesScope preferences;
};

// Every extension the capability record knows, as a driver offering all of them lists them.
inline const char* const kAllExtensions =
    "GL_ARB_texture_compression GL_ARB_texture_cube_map GL_ARB_multitexture GL_ARB_vertex_buffer_object "
    "GL_EXT_texture3D GL_EXT_texture_cube_map GL_ARB_texture_float GL_EXT_vertex_array GL_NV_fence "
    "GL_NV_vertex_array_range2 GL_NV_vertex_program GL_EXT_framebuffer_object GL_ARB_draw_buffers "
    "GL_ARB_shading_language_100 GL_ARB_shader_objects GL_ARB_fragment_shader GL_ARB_vertex_shader "
    "GL_ARB_vertex_blend GL_ARB_occlusion_query GL_NV_occlusion_query GL_HP_occlusion_test";

// A recorder that answers as a driver of OpenGL 2.1 and GLSL 1.20 with every extension.
inline void AnswerAsCapableDriver(OpenGLRecorder& recorder)
{
    recorder.SetString(GL_EXTENSIONS, kAllExtensions);
    recorder.SetString(GL_VERSION, "2.1 Mesa 22.3.6");
    recorder.SetString(GL_SHADING_LANGUAGE_VERSION, "1.20");
    recorder.SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
}

} // namespace VARO::Testing
