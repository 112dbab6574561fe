/*
 * Checks that guide generation is repeatable: each template's guide is generated four times, each
 * time from a freshly loaded scene, and the results are compared as text. The fixture supplies the
 * renderer and runs the generator; GuideText then walks the resulting event lists and replaces
 * pointers by indices, so that guides of separately loaded scenes can be compared at all.
 */
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"

#include "../../BuildingInstructions/BITestSupport.h"
#include "../../BuildingInstructions/ShippedTemplates.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "Physics/BulletBrickPhysics.h"
#include "Support/OpenGLGuiFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// A generated guide as text that two generations of one model share only when they chose
// the same: every list from the top, a brick by its elements' places in the model, a
// substep by its own list, a step by its camera; no address shows in it.
class GuideText
{
public:
    static std::string Of(BGAutomaticApplication& application, const Scene& scene)
    {
        GuideText guide(application, scene);
        // The null key holds the top list; substep lists are reached from it by recursion.
        guide.Write(nullptr, 0);
        return guide.text.str();
    }

private:
    // Only a reference to the application's map is kept, so the application must outlive this
    // object.
    GuideText(BGAutomaticApplication& application, const Scene& scene)
        : lists(application.GetSubstepEventMap())
    {
        for (u32 i = 0; i < scene.GetPrimitiveElements().GetSize(); ++i)
            places[scene.GetPrimitiveElements()[i].Get()] = i;
    }

    void Write(BIBrickSubstep* key, int depth)
    {
        // A substep without a list of its own leaves just its parentheses. The depth limit ends
        // the recursion even if substeps contain one another.
        auto found = lists.Find(key);
        if (found == lists.end() || depth > 16)
            return;
        for (const RefPointer<BIEvent>& event : found->second)
        {
            // A step with a camera, a brick of elements 3 and 4 and a substep holding element 5
            // come out as "step camera ... 3,4, ( 5, )". Events that are neither step nor brick
            // still leave their kind, so they count in the comparison.
            BIBrick* brick = event->GetBrick();
            if (event->GetKind() == BIEvent::StepKind)
                WriteStep(static_cast<BIEventStep*>(event.Get())->GetCamera());
            else if (brick && brick->IsSubstep())
            {
                text << " (";
                Write(static_cast<BIBrickSubstep*>(brick), depth + 1);
                text << " )";
            }
            else if (brick)
            {
                text << " ";
                for (PrimitiveElement* element : brick->GetElements())
                    text << places[element] << ",";
            }
            else
                text << " ?" << event->GetKind();
        }
    }

    // Numbers go out with the stream's default six significant digits, so smaller camera
    // differences do not show.
    void WriteStep(const StorageScene2::Camera* camera)
    {
        text << "\nstep";
        if (!camera)
            return;
        const Vector3& eye = camera->transformation.GetTranslation();
        text << " camera " << camera->distance << " " << eye.x << " " << eye.y << " " << eye.z;
    }

    const BISubstepEventMap& lists;
    std::map<const PrimitiveElement*, u32> places;
    std::ostringstream text;
};

// Generation as the program runs it: real physics, and cameras chosen by occlusion queries
// on a real renderer.
class GuideGenerationGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }

    std::string GenerateGuideText(Scene* scene)
    {
        // A new application for each call keeps state of one generation out of the next.
        RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(render.Get());
        application->Initialize(scene, nullptr);
        application->SetViewSize(640.0f, 480.0f);
        application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
        EXPECT_GE(application->GenerateAll(), 0);
        return GuideText::Of(*application, *scene);
    }

    static InterfacePointer<BaseBrickPhysics> RealPhysics()
    {
        return InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    }
};

TEST_F(GuideGenerationGuiTest, EveryShippedTemplateGetsTheSameGuideEachTime)
{
    const int templates = ForEachShippedTemplate([&](const StorageScene2& tree, const std::filesystem::path& path) {
        // This scene stays alive through the repeats, so their elements lie at other addresses and
        // a result that depends on addresses can show up as a difference.
        InstructionScene first(RealPhysics());
        first.Load(tree);
        const std::string guide = GenerateGuideText(first.scene.Get());
        for (int again = 0; again < 3; ++again)
        {
            InstructionScene next(RealPhysics());
            next.Load(tree);
            EXPECT_EQ(GenerateGuideText(next.scene.Get()), guide) << path;
        }
    });
    // Without this count, a run that found no templates would pass without comparing anything.
    EXPECT_EQ(templates, 9);
}

} // namespace
} // namespace VARO
