/*
 * Compares the text report of a graphics card, character by character, for a card info made from a
 * renderer and for a plain one filled by hand. The renderer's version adds the OpenGL and GLSL
 * lines after the common fields, with the versions the recorded driver answered.
 */
#include "Render/OpenGLRender/OpenGLGraphicsCardInfo.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// The std::string copies the characters before any temporary from ToUTF8 is gone.
std::string Text(const String& text)
{
    return text.ToUTF8().GetData();
}

TEST(OpenGLGraphicsCardInfoTest, TheReportListsTheEmptyHardwareFieldsThenBothVersions)
{
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    // The answers have to be in place before the renderer is built on this dispatch table.
    AnswerAsCapableDriver(recorder);
    RefPointer<OpenGLRender> render(new OpenGLRender(0, recorder.GetDispatch()));
    RefPointer<OpenGLGraphicsCardInfo> info = Make<OpenGLGraphicsCardInfo>(render.Get());
    EXPECT_EQ(Text(info->ToString()), "\n\nGRAPHICS CARD INFO:\n\n"
                                      "Vendor: \n"
                                      "ProductName: \n"
                                      "MB memory: 0\n"
                                      "Installed drivers: \n"
                                      "Driver version: 0\n"
                                      "Driver date: \n"
                                      "OpenGL version: 2.1\n"
                                      "GLSL version: 1.20\n");
}

TEST(OpenGLGraphicsCardInfoTest, FilledFieldsAndLongVersionsAreWrittenAsTheyAre)
{
    RefPointer<GraphicsCardInfo> info = Make<GraphicsCardInfo>();
    info->vendor = String("Mesa");
    info->productName = String("llvmpipe");
    info->memoryMB = 512;
    info->driverVersion = Version{1, 0, 0, 5};
    EXPECT_EQ(Text(info->ToString()), "\n\nGRAPHICS CARD INFO:\n\n"
                                      "Vendor: Mesa\n"
                                      "ProductName: llvmpipe\n"
                                      "MB memory: 512\n"
                                      "Installed drivers: \n"
                                      "Driver version: 1.0.0.5\n"
                                      "Driver date: \n");
}

} // namespace
