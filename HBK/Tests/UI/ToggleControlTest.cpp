/*
 * Checks a button that stays on or off: which clicks flip it, what its observers hear and in which
 * order, and how the position selects a state description and an image region. Two logs append to
 * one shared vector, so toggle and click events can be compared as a single sequence. Clicks
 * travel through the fake window's message queue, while SetToggled takes the direct way. The later
 * tests cover a stretchable variant, whose image is a grid of 4 by 4 vertices with corners of
 * fixed size.
 */
#include "UI/ToggleControl.h"

#include "ControlKitTestSupport.h"
#include "UI/StretchableToggleControl.h"

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Writes toggle notifications into a log shared with a control observer.
class ToggleLog : public ToggleControlObserver
{
public:
    explicit ToggleLog(std::vector<std::string>& sharedLines, const std::string& logName = "toggle")
        : lines(sharedLines), name(logName)
    {
    }

    void OnToggledOn(ToggleControl* sender) override
    {
        lines.push_back(name + " on");
        if (leaveWhenNotified)
            Disconnect(sender);
    }
    void OnToggledOff(ToggleControl*) override { lines.push_back(name + " off"); }

    std::vector<std::string>& lines;
    std::string name;
    // When set, the log disconnects itself inside OnToggledOn, which changes the observer list
    // while the toggle is still notifying.
    bool leaveWhenNotified = false;
};

class ClickLog : public ControlObserver
{
public:
    explicit ClickLog(std::vector<std::string>& sharedLines) : lines(sharedLines) {}
    void OnMouseClicked(Control*, const Vector2&, int button) override
    {
        lines.push_back("clicked " + std::to_string(button));
    }
    std::vector<std::string>& lines;
};

class ToggleControlTest : public ControlKitFixture
{
protected:
    ToggleControlTest()
    {
        // Parks the mouse outside the toggle's rectangle, so that it does not start out hovered.
        window->OnMouseMove(Vector2(5, 5));
        EXPECT_TRUE(toggle->Create(Background(), nullptr, 7, Rect(100, 100, 200, 140), 0, false));
        toggleLog->Connect(toggle.Get());
        clickLog->Connect(toggle.Get());
    }

    // Moves onto the toggle first, then pumps after the press and again after the release, so the
    // press has been handled before the release is sent.
    void Click(u32 mouseButton = 0)
    {
        window->OnMouseMove(Vector2(150, 120));
        window->OnMouseDown(Vector2(150, 120), mouseButton);
        window->PumpMessages();
        window->OnMouseUp(Vector2(150, 120), mouseButton);
        window->PumpMessages();
    }
    int ShownDescription() const { return toggle->GetStateDescriptionIndex(toggle->GetState()); }

    // The logs hold references to this vector, so it is declared before them and outlives the
    // fixture's hold on them.
    std::vector<std::string> lines;
    RefPointer<ToggleControl> toggle = Make<ToggleControl>(manager.Get());
    RefPointer<ToggleLog> toggleLog = Make<ToggleLog>(lines);
    RefPointer<ClickLog> clickLog = Make<ClickLog>(lines);
};

TEST_F(ToggleControlTest, APrimaryClickFlipsThePositionBeforeTheClickIsReported)
{
    EXPECT_FALSE(toggle->GetToggled());
    Click();
    EXPECT_TRUE(toggle->GetToggled());
    Click();
    EXPECT_FALSE(toggle->GetToggled());
    // A click with another button is reported but does not flip the position.
    Click(1);
    EXPECT_FALSE(toggle->GetToggled());
    // "toggle on" comes before "clicked 0", so a click observer that asks for the position gets
    // the new one.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"toggle on", "clicked 0", "toggle off", "clicked 0", "clicked 1"}));
}

TEST_F(ToggleControlTest, WithoutUntoggleAClickKeepsItOnButIsStillReported)
{
    toggle->SetAllowUntoggle(false);
    toggle->SetToggled(true);
    // Repeating the position is no change and is not reported; the log below has a single "toggle
    // on".
    toggle->SetToggled(true);
    Click();
    EXPECT_TRUE(toggle->GetToggled());
    EXPECT_EQ(lines, (std::vector<std::string>{"toggle on", "clicked 0"}));
    // The restriction applies to clicks; code can still switch the toggle off.
    toggle->SetToggled(false);
    EXPECT_FALSE(toggle->GetToggled());
}

TEST_F(ToggleControlTest, TheToggledHalfOfTheDescriptionsShows)
{
    window->OnMouseMove(Vector2(150, 120));
    toggle->SetToggled(true);
    // The table has two halves of four. Hovered is entry 1, and the toggled half starts at 4, so
    // this is 1 + 4.
    EXPECT_EQ(ShownDescription(), 5);
    toggle->SetToggled(false);
    EXPECT_EQ(ShownDescription(), 1);
    toggle->SetToggled(true);
    toggle->SetEnable(false);
    // Disabled is entry 3 of a half, so 3 + 4 while toggled.
    EXPECT_EQ(ShownDescription(), 7);
    EXPECT_EQ(toggle->GetStateDescriptionCount(), 8u);
    // Both halves carry the same cursor shapes: entries 0 and 4 agree, 1 and 5, and so on.
    const u32 shapes[] = {1, 2, 3, 1, 1, 2, 3, 1};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(toggle->GetStateDescription(index)->cursorShape, shapes[index]) << index;
}

TEST_F(ToggleControlTest, ALongerTableKeepsItsLength)
{
    RefPointer<ToggleControl> longer = Make<ToggleControl>(manager.Get());
    BasicArray<ButtonControl::StateDescription> ten;
    ten.Resize(10, ButtonControl::StateDescription());
    // Set before OnCreate, which brings the table to eight entries elsewhere but must not cut
    // these ten down.
    longer->SetStateDescriptions(ten);
    ASSERT_TRUE(longer->OnCreate());
    EXPECT_EQ(longer->GetStateDescriptionCount(), 10u);
}

TEST_F(ToggleControlTest, AnObserverLeavingDuringTheNotificationSkipsNoOther)
{
    // This log was connected first, by the fixture, so it leaves while the second is still waiting
    // for its turn. A loop that simply stepped on in the shortened list would miss the second.
    toggleLog->leaveWhenNotified = true;
    RefPointer<ToggleLog> second = Make<ToggleLog>(lines, "second");
    second->Connect(toggle.Get());
    toggle->SetToggled(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"toggle on", "second on"}));
}

class StretchableToggleControlTest : public ControlKitFixture
{
protected:
    StretchableToggleControlTest()
    {
        EXPECT_TRUE(toggle->CreateStretchable(services.skin.Get(), Vector3(3, 3, 3), Vector3(3, 3, 3)));
        EXPECT_TRUE(toggle->Create(Background(), nullptr, 7, Rect(0, 0, 100, 20), 0, true));
    }

    Vector2 Position(u32 vertex)
    {
        u32 stride = 0;
        const float* positions = Buffer()->GetPositions(stride, 0);
        // The stride is in bytes and becomes a step in floats; 0 means tightly packed, which is
        // three floats for a position.
        const u32 step = stride ? stride / sizeof(float) : 3;
        return Vector2(positions[vertex * step], positions[vertex * step + 1]);
    }
    Vector2 TextureCoordinate(u32 vertex)
    {
        u32 stride = 0;
        const float* coordinates = Buffer()->GetTextureCoordinates(stride, 0);
        // As for positions, but a packed texture coordinate takes two floats.
        const u32 step = stride ? stride / sizeof(float) : 2;
        return Vector2(coordinates[vertex * step], coordinates[vertex * step + 1]);
    }
    VertexBuffer* Buffer() const { return toggle->GetImage().GetVertexBuffer(); }

    RefPointer<StretchableToggleControl> toggle = Make<StretchableToggleControl>(manager.Get());
};

TEST_F(StretchableToggleControlTest, CornersKeepTheirSizeAndRegionsFollowTheState)
{
    ASSERT_NE(Buffer(), nullptr);
    EXPECT_EQ(Buffer()->GetVertexCount(), 16u);
    // 3 * 3 cells of two triangles each: 9 * 2 * 3 = 54.
    EXPECT_EQ(Buffer()->GetIndexCount(), 54u);
    // Vertices are numbered row by row, four to a row. The first cell is 0, 1, 4 and 1, 5, 4, and
    // its right neighbour is the same plus one. The last cell starts at vertex 10, so the final
    // index is 10 + 4 = 14.
    const u32 firstCells[] = {0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5};
    EXPECT_TRUE(std::equal(std::begin(firstCells), std::end(firstCells), Buffer()->GetIndices()));
    EXPECT_EQ(Buffer()->GetIndices()[53], 14u);

    // Borders of 3 stay 3 wide in a control of 100 by 20: the inner lines lie at 100 - 3 and 20 -
    // 3.
    const float columns[] = {0, 3, 97, 100};
    const float rows[] = {0, 3, 17, 20};
    for (u32 vertex = 0; vertex < 16; ++vertex)
        EXPECT_EQ(Position(vertex), Vector2(columns[vertex % 4], rows[vertex / 4])) << vertex;

    // Offsets 0 and 4 belong to the same state in the untoggled and the toggled half.
    toggle->SetImageOffset(0, Vector2(256, 190));
    toggle->SetImageOffset(4, Vector2(360, 223));
    // Vertex 5 is the inner corner of the first cell: 256 + 3 and 190 + 3, divided by the texture
    // size of 512.
    EXPECT_EQ(TextureCoordinate(5), Vector2(259.0f / 512.0f, 193.0f / 512.0f));
    // The far corner lies 3 + 3 + 3 = 9 beyond the offset: 265 and 199.
    EXPECT_EQ(TextureCoordinate(15), Vector2(265.0f / 512.0f, 199.0f / 512.0f));
    toggle->SetToggled(true);
    EXPECT_EQ(TextureCoordinate(0), Vector2(360.0f / 512.0f, 223.0f / 512.0f));
}

TEST_F(StretchableToggleControlTest, DrawsTheGridOnce)
{
    // Forgets the calls made during setup, so the count below belongs to Draw alone.
    recorder.ClearCalls();
    ControlRenderContext context = ContextFor(*toggle);
    toggle->Draw(context);
    EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 1u);
}

} // namespace
