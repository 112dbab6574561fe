/*
 * Checks which render state calls three view materials make, and in what order. LoggingRender
 * turns the overridden state setters into lines of a log that it shares with the fixture. Run
 * applies a material, writes a "|" mark and unapplies it, and the test compares the whole log, so
 * an extra, missing or swapped call among them fails.
 */
#include "KIVLib/BuildingView/CoordinateSystemMaterial.h"
#include "KIVLib/BuildingView/OutlineMaterial.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Log = std::vector<std::string>;

// The OpenGL renderer on a recorder, writing down the state calls a material makes.
class LoggingRender : public OpenGLRender
{
public:
    LoggingRender(const OpenGLDispatch& dispatch, Log& sharedLog) : OpenGLRender(0, dispatch), log(sharedLog)
    {
    }

    // These overrides do not call the base class, so the logged changes never reach the recorder.
    void EnableLighting(bool enable) override { Note(enable ? "Lighting(on)" : "Lighting(off)"); }
    void SetPolygonMode(s32 mode) override { Note("PolygonMode(" + std::to_string(mode) + ")"); }
    void SetLineWidth(u32 width) override { Note("LineWidth(" + std::to_string(width) + ")"); }
    void SetTexture(Texture* texture, u32 unit) override
    {
        Note(std::string(texture ? "SetTexture(texture, " : "SetTexture(null, ") + std::to_string(unit) +
             ")");
    }
    void SetColor(const Color& color) override
    {
        Note(color == Color::Black() ? "SetColor(black)" : "SetColor(other)");
    }
    void SetShader(Shader* shader) override { Note(shader ? "SetShader(shader)" : "SetShader(null)"); }

private:
    void Note(std::string call) { log.push_back(std::move(call)); }
    Log& log;
};

class ViewMaterialsTest : public ::testing::Test
{
protected:
    ViewMaterialsTest()
    {
        // The recorder must have its answers ready before the renderer is constructed on its
        // dispatch table.
        AnswerAsCapableDriver(recorder);
        render = new LoggingRender(recorder.GetDispatch(), log);
    }

    Log Run(Material& material)
    {
        // Emptied first, so that the calls of the previous material do not run into this one.
        log.clear();
        material.Apply(render.Get());
        log.push_back("|");
        material.Unapply(render.Get());
        return log;
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    Log log;
    // Declared last and therefore destroyed first, while the log and the recorder it refers to
    // still exist.
    RefPointer<LoggingRender> render;
};

TEST_F(ViewMaterialsTest, ApplyAndUnapplyChangeAndRestoreTheirStateInOrder)
{
    struct Case
    {
        RefPointer<Material> material;
        Log expected;
    };
    // Unapply undoes in reverse order: the silhouette sets lighting, polygon mode and line width,
    // then restores width, mode and lighting. Texture and colour are not put back.
    const Case cases[] = {
        {new SilhouetteMaterial(),
         {"SetTexture(null, 0)", "Lighting(off)", "PolygonMode(1)", "LineWidth(2)", "SetColor(black)", "|",
          "LineWidth(1)", "PolygonMode(2)", "Lighting(on)"}},
        {new OutlineMaterial(),
         {"SetTexture(null, 0)", "Lighting(off)", "SetColor(black)", "|", "Lighting(on)"}},
        // The axes keep the colours of their vertices: no colour, no texture change.
        {new CoordinateSystemMaterial(),
         {"Lighting(off)", "LineWidth(2)", "|", "LineWidth(1)", "Lighting(on)"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(*c.material), c.expected);
        EXPECT_TRUE(c.material->IsOpaque());
        EXPECT_FALSE(c.material->IsDecal());
    }
}

} // namespace
} // namespace VARO
