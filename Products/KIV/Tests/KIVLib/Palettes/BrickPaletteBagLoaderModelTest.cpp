/*
 * Feeds generated model files to the palette bag loader and compares what ends up in the bag, in
 * the descriptor list and in the verbose trace. StoredBrick and Model build the XML text, and
 * LoadFile writes it to a test folder and loads it into the fixture's bag. Contents and
 * PaletteLines then turn the bag and the trace into plain strings, so a test compares whole
 * results at once. A trace collector has to exist before LoadFile runs, because the loader's
 * messages are written during the load.
 */
#include "KIVLib/Palettes/BrickPaletteBagLoaderModel.h"

#include "PaletteTestSupport.h"
#include "Storage/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// One stored brick: its design and the parts' designs with their "materials" and
// "decoration" attributes ("" leaves an attribute out).
struct StoredPart
{
    u32 design;
    const char* materials;
    const char* decorations;
};

// Builds the XML of one brick with one bone per part. The brick's design and the part designs are
// given separately, so a test can store a part that does not fit its brick.
std::string StoredBrick(u32 design, std::initializer_list<StoredPart> parts)
{
    // The counter is static and shared by bricks, parts and bones, so reference IDs stay unique
    // across the bricks joined into one model.
    static u32 nextID = 0;
    std::string text = "<Brick refID=\"" + std::to_string(nextID++) + "\" designID=\"" + std::to_string(design) + "\">";
    for (const StoredPart& part : parts)
    {
        text += "<Part refID=\"" + std::to_string(nextID++) + "\" designID=\"" + std::to_string(part.design) +
                "\" materials=\"" + part.materials + "\"";
        // An empty string drops the attribute altogether instead of writing an empty one.
        if (*part.decorations)
            text += std::string(" decoration=\"") + part.decorations + "\"";
        text += "><Bone refID=\"" + std::to_string(nextID++) + "\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part>";
    }
    return text + "</Brick>";
}

std::string Model(const std::string& name, const std::vector<std::string>& bricks)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\"";
    // An empty name leaves the attribute out, which is how the nameless case is produced.
    if (!name.empty())
        text += " name=\"" + name + "\"";
    text += "><Bricks>";
    for (const std::string& brick : bricks)
        text += brick;
    return text + "</Bricks></QBZML>\n";
}

// "design:material,material/decoration,decoration x quantity" for every brick of the bag,
// sorted.
std::vector<std::string> Contents(const BrickPalette::Bag& bag)
{
    std::vector<std::string> lines;
    for (const auto& entry : bag.GetBricks())
    {
        std::ostringstream line;
        line << entry.first->designID << ":";
        for (const RefPointer<BrickPalette::Part>& part : entry.first->parts)
        {
            for (u32 material : part->materials)
                line << material << ",";
            line << "/";
            for (u32 decoration : part->decorations)
                line << decoration << ",";
        }
        line << " x" << entry.second;
        lines.push_back(line.str());
    }
    // Sorting makes the comparison independent of the order in which the bag hands out its
    // entries.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The lines of the trace that name a palette, without their time prefix.
std::vector<std::string> PaletteLines(const VerboseTraceLines& trace)
{
    std::vector<std::string> lines;
    std::istringstream text(trace.Text());
    for (std::string line; std::getline(text, line);)
    {
        // getline splits at the line feed only, so a carriage return before it would stay in the
        // text and spoil the comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find(" from palette: ") == std::string::npos)
            continue;
        // npos is the largest size_t and also what find returns for a missing text, so the minimum
        // is the earliest opening found. It stays npos if none matches, and the line is then kept
        // whole.
        size_t start = std::string::npos;
        for (const char* opening : {"Cannot ", "Material error", "Decoration error", "Part ID error"})
            start = std::min(start, line.find(opening));
        lines.push_back(start == std::string::npos ? line : line.substr(start));
    }
    return lines;
}

// Gives each test an empty bag and descriptor list. The palette state reset is declared first, so
// it is built before the folder and the bag and destroyed after them.
class BrickPaletteBagLoaderModelTest : public ::testing::Test
{
protected:
    // Returns the loader's own result, so a test can expect failure as well. The path check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    bool LoadFile(const std::string& name, const std::string& text)
    {
        folder.Write("models/" + name, text);
        Path path;
        path.SetFromElement(folder.Open("models").Get());
        EXPECT_TRUE(path.Append(String(name.c_str())));
        return BrickPaletteBagLoaderModel().Load(path, *bag, folder.Database(), descriptors);
    }

    PaletteStateReset paletteState;
    PaletteFolder folder;
    RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
    PaletteNames descriptors;
};

TEST_F(BrickPaletteBagLoaderModelTest, EveryStoredBrickBecomesAPaletteBrickOrOneTraceLine)
{
    VerboseTraceLines trace;
    // Four bricks are accepted and four are refused. The two equal 2x2 bricks share one entry, so
    // the accepted ones give three lines in the bag.
    const std::vector<std::string> bricks = {
        StoredBrick(Brick2x2, {{Brick2x2, "23", ""}}),
        StoredBrick(Brick2x2, {{Brick2x2, "23", ""}}),
        StoredBrick(Brick2x4, {{Brick2x4, "0", ""}}),
        StoredBrick(Slope, {{Slope, "21,999", ""}}),
        StoredBrick(Brick2x4, {{Brick2x4, "21", "77"}}),
        StoredBrick(Brick2x4, {{Brick2x4, "26", "11"}}),
        StoredBrick(9999, {{9999, "21", ""}}),
        StoredBrick(Brick2x4, {{Brick2x2, "21", ""}}),
    };
    ASSERT_TRUE(LoadFile("mine.qbzml", Model("My Bricks", bricks)));

    EXPECT_EQ(ToStd(bag->name), "My Bricks");
    // The fixture's 2x4 brick ends up with two materials though the file stores one: "26" becomes
    // "26,0", the second entry keeping its default.
    EXPECT_EQ(Contents(*bag), (std::vector<std::string>{"3001:0,0,/ x1", "3001:26,0,/0,11, x1", "3003:23,/ x2"}))
        << "equal bricks sum their quantities; the stored colours replace the default entry for entry";
    // These lines are not sorted, so the order of the file is checked too. Surfaces and parts
    // count from 0: in "21,999" the unknown 999 is surface 1.
    EXPECT_EQ(PaletteLines(trace), (std::vector<std::string>{
                                       "Material error on surface: 1 of part: 0 of brick: 3040 from palette: My Bricks",
                                       "Decoration error on surface: 1 of part: 0 of brick: 3001 from palette: My Bricks",
                                       "Cannot create brick: 9999 from palette: My Bricks",
                                       "Part ID error in brick: 3001 from palette: My Bricks",
                                   }));
    ASSERT_EQ(descriptors.GetSize(), 1u);
    EXPECT_EQ(ToStd(descriptors.begin()->name), "My Bricks");
}

TEST_F(BrickPaletteBagLoaderModelTest, ANamelessModelIsTheUserPaletteAndKeepsItsEmptyName)
{
    // The bag falls back to a default name, while the descriptor checked below keeps the name as
    // it was stored.
    ASSERT_TRUE(LoadFile("nameless.qbzml", Model("", {StoredBrick(Brick2x2, {{Brick2x2, "23", ""}})})));
    EXPECT_EQ(ToStd(bag->name), "User Palette");
    EXPECT_EQ(bag->brand, 0);
    EXPECT_TRUE(bag->countable);
    EXPECT_FALSE(bag->brandFilter);
    ASSERT_EQ(descriptors.GetSize(), 1u);
    EXPECT_EQ(ToStd(descriptors.begin()->name), "");
}

TEST_F(BrickPaletteBagLoaderModelTest, AnUnreadableFileEmptiesTheBagAndSaysWhere)
{
    // The bag starts with one brick, since an empty bag at the end would otherwise prove nothing
    // about the failed load.
    bag->AddBrick(*MakeBrick(folder.Database(), Brick2x2, {Red}), 1, folder.Database());
    VerboseTraceLines trace;
    EXPECT_FALSE(LoadFile("broken.qbzml", "not a model"));
    EXPECT_TRUE(bag->GetBricks().IsEmpty());
    EXPECT_TRUE(trace.Contains("Cannot load palette model to storage scene from path : ")) << trace.Text();
    EXPECT_TRUE(trace.Contains("broken.qbzml")) << trace.Text();
    // A failed load adds no descriptor either.
    EXPECT_EQ(descriptors.GetSize(), 0u);
}

} // namespace
} // namespace VARO
