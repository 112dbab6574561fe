#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace BuildingSession {

// A plate with a ball on its side and a plate whose socket sits on that ball, from the
// shipped library, worked with the hinge tool of the real program.
class KivmakerBallJointGuiTest : public KivmakerBuildingGuiTest
{
protected:
    static constexpr u32 kBallPlate = 14417;
    static constexpr u32 kSocketPlate = 14418;
    // The socket plate's middle: turned a quarter about y to face the ball from +x, its
    // socket on the ball's centre (0.8, 0.16, 0).
    static constexpr float kSocketPlateX = 2.0f;

    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    static Matrix3D FacingTheBall()
    {
        Matrix3D placement;
        placement.SetRotationY(-1.5707964f);
        placement.SetTranslation(Vector3(kSocketPlateX, 0.0f, 0.0f));
        return placement;
    }
};

// The hinge tool picks the ball joint by its socket plate; the angle panel's buttons of
// two of its rings turn the plate about the ball, as one step of the history, and the
// turned model opens the same.
TEST_F(KivmakerBallJointGuiTest, TheHingeToolTurnsABallJointAsOneUndoStep)
{
    const std::string model = WriteStartModel({
        {kBallPlate, At(0.0f, 0.0f, 0.0f), kWhite},
        {kSocketPlate, FacingTheBall(), kRed},
    });
    ASSERT_NO_FATAL_FAILURE(RunSession(model, R"lua(
local function Screen(x, y, z)
    local left, top = view:GetWindowPosition()
    local sx, sy = view:GetScreenPoint(x, y, z)
    return left + sx, top + sy
end
local socketPlateTop = { 2.0, 0.32, 0 }
-- The angle panel's button of a ring, by its name.
local function Click(button) return function() ClickControl(editMode.hingePanel[button]) end end
return Steps(
    { function() ClickControl(editMode.toolbar.hingeTool) end,
      function() local x, y = Screen(socketPlateTop[1], socketPlateTop[2], socketPlateTop[3]) MoveTo(x + 1, y) MoveTo(x, y) end,
      function() ClickAt(Screen(socketPlateTop[1], socketPlateTop[2], socketPlateTop[3])) end },
    UndoableEdit('turned', {
        Click('plus1'), Click('plus1'), Click('plus1'), Click('plus1'), Click('plus1'),
        Click('plus2'), Click('plus2'), Click('plus2'), Click('plus2'), Click('plus2'),
        function() ClickControl(editMode.toolbar.singleSelectionTool) end,
    }),
    KeepNewAndReopen())
)lua"));
    const std::map<std::string, Record> records = Records();
    ExpectUndoableEdit(records, "turned");
    ASSERT_EQ(records.count("reopened"), 1u) << report;
    EXPECT_EQ(records.at("reopened").model, records.at("edited").model);
}

} // namespace BuildingSession
} // namespace VARO
