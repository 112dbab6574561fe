#include "Base/PaletteName.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

String Written(const PaletteNames& set)
{
    String text;
    ToString(set, text);
    return text;
}

PaletteNames Read(const char* text)
{
    PaletteNames set;
    set.Insert(PaletteName{String("stale"), Version{1, 0, 0, 0}});
    EXPECT_TRUE(FromString(set, String(text)));
    return set;
}

} // namespace

TEST(PaletteNameTest, TextRoundTrips)
{
    struct Case
    {
        const char* text;
        const char* written;
        u32 size;
    };
    const Case cases[] = {
        {"A|1,a|1,a|2", "A|1,a|2", 2},
        {"x", "x|0", 1},
        {"", "", 0},
        {"Town|1.2", "Town|1.2", 1},
        {"Town|1.2,town|1.2.0.0,Space|3.0.1", "Space|3.0.1,Town|1.2", 2},
        {"b|v7,a|", "a|0,b|7", 2},
        {"big|99999999999", "big|0", 1},
        {"odd|2.x", "odd|2", 1},
    };
    for (const Case& c : cases)
    {
        const PaletteNames set = Read(c.text);
        EXPECT_EQ(c.size, set.GetSize()) << c.text;
        EXPECT_EQ(String(c.written), Written(set)) << c.text;
    }
}

TEST(PaletteNameTest, DottedVersionsReadBackWhole)
{
    const PaletteNames set = Read("Town|1.2");
    ASSERT_EQ(1u, set.GetSize());
    const PaletteName& entry = *set.begin();
    EXPECT_EQ(String("Town"), entry.name);
    EXPECT_TRUE((entry.version == Version{1, 2, 0, 0}));
}

TEST(PaletteNameTest, SetKeepsOneEntryPerNameWithoutCaseAndVersion)
{
    PaletteNames set;
    EXPECT_TRUE(set.Insert(PaletteName{String("Castle"), Version{2, 0, 0, 0}}).second);
    EXPECT_FALSE(set.Insert(PaletteName{String("CASTLE"), Version{2, 0, 0, 0}}).second);
    EXPECT_TRUE(set.Insert(PaletteName{String("castle"), Version{1, 5, 0, 0}}).second);
    EXPECT_EQ(String("castle|1.5,Castle|2"), Written(set));

    String appended("before:");
    ToString(set, appended);
    EXPECT_EQ(String("before:castle|1.5,Castle|2"), appended);
}
