#pragma once

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace VARO::Testing {

// A renderer on a recording driver that offers every extension (or those
// given), with helpers that make textures through its factory.
class RecordedRenderer
{
public:
    explicit RecordedRenderer(const char* extensionList = kAllExtensions)
    {
        AnswerAsCapableDriver(recorder);
        recorder.SetString(GL_EXTENSIONS, extensionList);
        recorder.SetInteger(GL_QUERY_COUNTER_BITS_ARB, 32);
        render = new OpenGLRender(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        recorder.ClearCalls();
    }
    ~RecordedRenderer()
    {
        if (render)
            render->Shutdown();
    }
    RecordedRenderer(const RecordedRenderer&) = delete;
    RecordedRenderer& operator=(const RecordedRenderer&) = delete;

    // The driver's limits are read at start-up: a new renderer sees the answers set since.
    [[nodiscard]] bool Restart()
    {
        render->Shutdown();
        render = new OpenGLRender(0, recorder.GetDispatch());
        return render->Initialize();
    }

    template <class Args>
    RefPointer<Texture> Make(Args args)
    {
        return render->GetObjectFactory()->Make<Texture>(&args);
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
};

// Pixels owned by the test, described as an image of the given format.
struct TestImage
{
    TestImage(u32 width, u32 height, u32 format, u32 bytesPerPixel, u8 fill = 0x7F)
        : pixels(static_cast<std::size_t>(width) * height * bytesPerPixel, fill)
    {
        data.width = width;
        data.height = height;
        data.format = format;
        data.rowBytes = width * bytesPerPixel;
        data.size = static_cast<u32>(pixels.size());
        data.pixels = pixels.data();
    }

    std::vector<u8> pixels;
    BitmapData data;
};

inline Texture::CreateArgs2D ImageArgs(const TestImage& image, u32 alphaMode = 2, u32 mipMode = 0)
{
    Texture::CreateArgs2D args;
    args.alphaMode = alphaMode;
    args.mipMode = mipMode;
    args.image = image.data;
    return args;
}

inline Texture::RenderTargetCreateArgs2D TargetArgs(u32 width, u32 height, bool depthBuffer,
                                                    u32 format = 0x40000420u)
{
    Texture::RenderTargetCreateArgs2D args;
    args.format = format;
    args.depthBuffer = depthBuffer;
    args.width = width;
    args.height = height;
    return args;
}

// The 16-bit values of uploaded vertex bytes.
inline std::vector<s16> Shorts(const std::vector<std::uint8_t>& bytes)
{
    std::vector<s16> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// The first `count` floats of uploaded vertex bytes.
inline std::vector<float> Floats(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data(), count * 4);
    return values;
}

} // namespace VARO::Testing
