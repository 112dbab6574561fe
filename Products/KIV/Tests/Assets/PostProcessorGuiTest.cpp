/*
 * Makes a post processor from the fixture's render object, compares the names in its two effect
 * lists with fixed sequences, and has the listed effects prepare their shaders. The fixture first
 * points the platform's special directory lookup at a folder it opens itself, and puts the earlier
 * lookup back before the base fixture is torn down.
 */
#include "Render/OpenGLRender/PostProcessor.h"

#include "AssetsTestSupport.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// The post processor over the built asset folder, installed as the program's.
class PostProcessorGuiTest : public AssetsRenderGuiTest
{
protected:
    void SetUp() override
    {
        AssetsRenderGuiTest::SetUp();
        // Must be read before the next call replaces it, since TearDown restores from this copy.
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        // The lambda captures the fixture, so it must not stay installed once the fixture is gone.
        // Ids other than 9 get a null pointer.
        Platform::Get().SetSpecialDirectoryProvider(
            [this](u32 id, bool) { return id == 9 ? OpenFolder("") : RefPointer<Directory>(); });
    }
    void TearDown() override
    {
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        AssetsRenderGuiTest::TearDown();
    }

    // Keeps the list's order, so comparing the result checks sequence as well as content. Entries
    // must not be null.
    static std::vector<std::string> Names(const BasicArray<RefPointer<PostProcessingEffect>>& list)
    {
        std::vector<std::string> names;
        for (const RefPointer<PostProcessingEffect>& effect : list)
            names.push_back(effect->GetName().ToUTF8().GetData());
        return names;
    }

    Platform::SpecialDirectoryProvider previousProvider;
};

TEST_F(PostProcessorGuiTest, EveryEffectInitialisesFromTheShippedShaders)
{
    for (const bool roundEdges : {false, true})
    {
        SCOPED_TRACE(roundEdges);
        TraceLines trace;
        RefPointer<PostProcessor> processor = Make<PostProcessor>(render.Get());
        ASSERT_TRUE(processor->Initialize(roundEdges));
        EXPECT_EQ(Names(processor->GetEffects()), (std::vector<std::string>{"SSAO", "SSDO"})) << trace.Text();
        EXPECT_EQ(Names(processor->GetSelectableEffects()),
                  (std::vector<std::string>{"None", "Scene normals", "Blur", "Edge detection"}))
            << trace.Text();
        // The shaders are built when an effect is first needed; every one of them builds.
        for (const auto* list : {&processor->GetEffects(), &processor->GetSelectableEffects()})
        {
            for (const RefPointer<PostProcessingEffect>& effect : *list)
                EXPECT_TRUE(effect->PrepareShaders()) << effect->GetName().ToUTF8().GetData() << trace.Text();
        }
    }
}

} // namespace
