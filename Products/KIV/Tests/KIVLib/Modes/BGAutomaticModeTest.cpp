#include "KIVLib/Modes/BGAutomaticMode.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BI.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// The guide mode over a view without an instruction: no step can be taken.
class BGAutomaticModeTest : public SceneControlFixture<>
{
protected:
    BGAutomaticModeTest() : SceneControlFixture("bgautomatic") {}

    void SetUp() override
    {
        BI::RegisterWithBuildingView();
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        mode = Make<BGAutomaticMode>(controls.Get(), window.Get(), view.Get());
    }

    void TearDown() override
    {
        mode = nullptr;
        SceneControlFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    RefPointer<BGAutomaticMode> mode;
};

// A slider value the steps cannot reach ends the walk after the first step that fails.
TEST_F(BGAutomaticModeTest, ASliderValueThatNoStepReachesEndsTheWalk)
{
    const struct
    {
        float newValue;
        float oldValue;
        s32 navigation;
    } cases[] = {
        {7.0f, 3.0f, BGAutomaticMode::kNextStepNavigation},
        {0.0f, 2.0f, BGAutomaticMode::kNoNavigation},
    };
    for (const auto& [newValue, oldValue, navigation] : cases)
    {
        SCOPED_TRACE(newValue);
        mode = Make<BGAutomaticMode>(controls.Get(), window.Get(), view.Get());
        mode->OnValueChanged(nullptr, newValue, oldValue);
        EXPECT_EQ(mode->GetLastNavigation(), navigation);
        EXPECT_EQ(mode->GetAutomaticApplication()->GetCurrentStepNumber(), 0u);
    }
}

} // namespace
} // namespace VARO
