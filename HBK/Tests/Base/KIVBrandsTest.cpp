/*
 * Checks the conversion between brand values and their names, and the palette numbers that belong
 * to a brand. Reading accepts older names next to the current ones, but writing uses the current
 * names only, so reading and writing a text can change it.
 */
#include "Base/KIVBrands.h"
#include "Base/String.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;

TEST(KIVBrandsTest, ReadingNamesAndOlderNames)
{
    struct Case
    {
        const char* text;
        KIVBrands brand;
        u32 pos;
    };
    // Case does not matter, and several names lead to the same brand. The name ends at a comma or
    // space, so "Brontel,x" leaves the position at 7.
    const Case cases[] = {
        {"KIV", KIVBrand, 3},           {"Sempra", KIVBrand, 6}, {"quorvik", QuorvikBrand, 7},
        {"Talvos", BrontelBrand, 6},    {"IRRIM", KIVBrand, 5},  {"Brontel,x", BrontelBrand, 7},
        {"Halvard x", BrontelBrand, 7},
    };
    for (const Case& c : cases)
    {
        // 7 matches none of the expected brands, so a read that reported success without setting
        // the value would be caught.
        KIVBrands brand = static_cast<KIVBrands>(7);
        u32 pos = 0;
        ASSERT_TRUE(FromString(brand, String(c.text), pos)) << c.text;
        EXPECT_EQ(c.brand, brand) << c.text;
        EXPECT_EQ(c.pos, pos) << c.text;
    }
}

TEST(KIVBrandsTest, UnknownNamesChangeNothing)
{
    // The whole word must match: a longer word, a trailing digit or a mere beginning of a name is
    // refused, and both the brand and the position stay as they were.
    for (const char* text : {"Quorviks", "Quorvik2", "", "Bricks", "Sempr", "KI"})
    {
        KIVBrands brand = QuorvikBrand;
        u32 pos = 0;
        EXPECT_FALSE(FromString(brand, String(text), pos)) << text;
        EXPECT_EQ(QuorvikBrand, brand);
        EXPECT_EQ(0u, pos);
    }
}

TEST(KIVBrandsTest, WritingUsesTheCurrentNames)
{
    KIVBrands brand = KIVBrand;
    u32 pos = 0;
    ASSERT_TRUE(FromString(brand, String("Halvard"), pos));
    String text("old");
    ToString(brand, text);
    EXPECT_EQ(String("Brontel"), text);
    ToString(KIVBrand, text);
    EXPECT_EQ(String("KIV"), text);
    ToString(QuorvikBrand, text);
    EXPECT_EQ(String("Quorvik"), text);
    // A value outside the known brands is written like QuorvikBrand, and the palette table below
    // treats 7 the same way.
    ToString(static_cast<KIVBrands>(9), text);
    EXPECT_EQ(String("Quorvik"), text);
}

TEST(KIVBrandsTest, PaletteBrands)
{
    EXPECT_TRUE(IsBrontelBrand(BrontelBrand));
    EXPECT_FALSE(IsBrontelBrand(QuorvikBrand));
    EXPECT_TRUE(IsQuorvikBrand(QuorvikBrand));
    EXPECT_FALSE(IsQuorvikBrand(KIVBrand));

    struct Case
    {
        KIVBrands brand;
        std::vector<u32> shown;
    };
    const Case cases[] = {
        {KIVBrand, {0, 2}},
        {QuorvikBrand, {2}},
        {BrontelBrand, {1}},
        {static_cast<KIVBrands>(7), {2}},
    };
    for (const Case& c : cases)
    {
        BasicArray<u32> shown;
        // The leftover 99 must be gone afterwards, which shows that the list is replaced rather
        // than extended.
        shown.Append(99);
        GetPaletteBrands(shown, c.brand);
        EXPECT_EQ(c.shown, std::vector<u32>(shown.begin(), shown.end())) << c.brand;
        // The single-value form agrees with the first entry of the list, for example 0 for
        // KIVBrand with its list 0, 2.
        EXPECT_EQ(c.shown.front(), GetPaletteBrand(c.brand));
    }
}
