/*
 * Checks the text InfoBoxControl shows for a selection of bricks. Describe is tested directly with
 * a small text table, so whole sentences can be compared. UpdateInfo is tested on a real control,
 * which is given parts rather than bricks and has to find out how many bricks they belong to.
 */
#include "KIVLib/BuildingView/InfoBoxControl.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Support/TestText.h"
#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// Texts of a small table; a key without one comes back in brackets.
String Localize(const String& key)
{
    static const std::map<std::string, std::string> table = {
        {"TOTAL BRICKS INFO", "Bricks: %s"},
        {"SELECTED BRICKS INFO", "%s selected (%s)"},
        {"SELECTED BRICK ID INFO", "Design %s"},
        {"SELECTED BRICK NAME INFO", "'%s'"},
        {"SELECTED BRICK COLOR INFO", "in %s"},
        {"Material1", "White"},
        {"Material21", "Red"},
    };
    // The brackets make a key without a text visible in the result instead of leaving a gap.
    auto found = table.find(ToStd(key));
    return String((found == table.end() ? "[" + ToStd(key) + "]" : found->second).c_str());
}

// A brick of the given design with one part per colour list.
class BrickMaker
{
public:
    RefPointer<Brick> Make(u32 designID, std::initializer_list<BasicArray<u32>> partColours)
    {
        RefPointer<Brick> brick = VARO::Make<Brick>(designID);
        for (const BasicArray<u32>& colours : partColours)
        {
            // The parts share one primitive whatever the design, so the number shown for design
            // 3626 can only come from the brick.
            RefPointer<Part> part = VARO::Make<Part>(primitive.Get());
            part->SetMaterials(colours);
            part->SetBrick(brick.Get());
            // The list grows over successive Make calls, so it holds the parts of all bricks this
            // maker has made.
            parts.Append(part);
        }
        return brick;
    }

    RefPointer<Primitive> primitive = VARO::Make<Primitive>(nullptr, 3001);
    BasicArray<RefPointer<Part>> parts;
};

TEST(InfoBoxDescribeTest, NamesTheSelectionByItsNumberOfBricks)
{
    BrickMaker maker;
    const RefPointer<Brick> twoColours = maker.Make(3001, {{21}, {1}});
    const RefPointer<Brick> oneColour = maker.Make(3001, {{21, 21}, {21}});
    const RefPointer<Brick> other = maker.Make(3003, {{1}});

    // With nothing selected the count passed in is shown; the other cases pass 12 as well, but it
    // does not appear in their texts.
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({}, 12, nullptr, &Localize)), "Bricks: 12");
    // The value replaces every "%s".
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({twoColours, other}, 12, nullptr, &Localize)), "2 selected (2)");
    // Colours in ascending order whatever the part order, each once.
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({twoColours}, 12, nullptr, &Localize)),
              "Design 3001 '' in 1 - White, 21 - Red");
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({oneColour}, 12, nullptr, &Localize)),
              "Design 3001 '' in 21 - Red");
    // A surface's 0 is its part's main colour, not a colour of its own.
    const RefPointer<Brick> printed = maker.Make(3626, {{21, 0}, {1, 0, 0}});
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({printed}, 12, nullptr, &Localize)),
              "Design 3626 '' in 1 - White, 21 - Red");

    // A text without "%s" shows as it is.
    const auto plain = [](const String& key) {
        return ToStd(key) == "TOTAL BRICKS INFO" ? String("No bricks counted") : Localize(key);
    };
    EXPECT_EQ(ToStd(InfoBoxControl::Describe({}, 3, nullptr, plain)), "No bricks counted");
}

class InfoBoxControlTest : public ControlKitFixture
{
protected:
    RefPointer<InfoBoxControl> box = VARO::Make<InfoBoxControl>(manager.Get(), nullptr);
};

TEST_F(InfoBoxControlTest, TwoPartsOfOneBrickAreOneBrick)
{
    BrickMaker maker;
    const RefPointer<Brick> brick = maker.Make(3001, {{21}, {1}});
    box->UpdateInfo(maker.parts);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The key comes back between question marks, which tells which text was chosen.
    EXPECT_EQ(ToStd(box->GetInfoText()).rfind("??SELECTED BRICK ID INFO??", 0), 0u)
        << ToStd(box->GetInfoText());

    // This adds a third part, of a second brick, to the same list, so the text must change to the
    // one for several bricks.
    const RefPointer<Brick> second = maker.Make(3001, {{1}});
    box->UpdateInfo(maker.parts);
    EXPECT_EQ(ToStd(box->GetInfoText()), "??SELECTED BRICKS INFO??");
}

} // namespace
} // namespace VARO
