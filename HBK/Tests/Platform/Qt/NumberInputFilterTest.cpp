/*
 * Checks which texts a number field accepts while the user is still typing, how a typed real is
 * turned into the C form and back, and how a test can replace the user's decimal separator.
 */
#include "Platform/Qt/NumberInputFilter.h"

#include "Base/AString.h"
#include "Platform/Qt/NumberLocale.h"

#include <gtest/gtest.h>

#include <string>

using namespace VARO;

namespace {

TEST(NumberInputFilterTest, PartialTextsWhileTyping)
{
    struct Case
    {
        u32 type;
        const char* text;
        // Handed to the filter with each case, so the results don't depend on the locale of the
        // machine.
        char separator;
        bool accepted;
    };
    const u32 freeText = NumberInputFilter::FreeText;
    const u32 integer = NumberInputFilter::Int;
    const u32 unsignedInteger = NumberInputFilter::UInt;
    const u32 real = NumberInputFilter::Real;
    // A text passes if it could still grow into a number, so an empty real or a lone "-" is
    // accepted. Spaces may surround a real but not split it, and only the given separator counts:
    // with ',' "3,5" passes and "3.5" fails. Unsigned integers refuse even the lone sign, but
    // leading zeros are fine.
    const Case cases[] = {
        {freeText, "anything, 3.5", ',', true},
        {real, "3,5", ',', true},
        {real, "-3,5", ',', true},
        {real, ",5", ',', true},
        {real, "3,5,1", ',', false},
        {real, "3.5", ',', false},
        {real, "3.5", '.', true},
        {real, "-", ',', true},
        {real, "--3", ',', false},
        {real, "", ',', true},
        {real, " 3,5 ", ',', true},
        {real, "3 5", ',', false},
        {real, "3e5", '.', false},
        {integer, "-", '.', true},
        {integer, "-12", '.', true},
        {integer, "--1", '.', false},
        {integer, "1-", '.', false},
        {integer, "1.5", '.', false},
        {unsignedInteger, "-1", '.', false},
        {unsignedInteger, "-", '.', false},
        {unsignedInteger, "0815", '.', true},
        {7, "1", '.', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberInputFilter::IsPartialTextValid(c.type, String(c.text), UniChar(c.separator)),
                  c.accepted)
            << "type " << c.type << " '" << c.text << "' with '" << c.separator << "'";
}

TEST(NumberInputFilterTest, TypedRealsConvertToAndFromTheCForm)
{
    // Outer spaces are dropped and the user's separator becomes a point.
    EXPECT_EQ(std::string(NumberInputFilter::ToCNumber(String(" -3,5 "), ',').ToUTF8().GetData()), "-3.5");
    EXPECT_EQ(std::string(NumberInputFilter::ToCNumber(String("3.5"), '.').ToUTF8().GetData()), "3.5");
    EXPECT_EQ(std::string(NumberInputFilter::FromCNumber(String("-0.25"), ',').ToUTF8().GetData()), "-0,25");
}

TEST(NumberLocaleTest, TestsReplaceTheUsersSeparatorAndGiveItBack)
{
    const UniChar own = NumberLocale::GetDecimalSeparator();
    NumberLocale::SetDecimalSeparator(',');
    EXPECT_EQ(NumberLocale::GetDecimalSeparator(), UniChar(','));
    // Zero is no separator but ends the replacement, which would otherwise reach later tests.
    NumberLocale::SetDecimalSeparator(0);
    EXPECT_EQ(NumberLocale::GetDecimalSeparator(), own);
}

} // namespace
