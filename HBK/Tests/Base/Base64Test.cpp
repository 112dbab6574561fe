#include "Base/Base64.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>

using namespace VARO;

namespace {

TEST(Base64Test, EncodesRfc4648Vectors)
{
    const struct
    {
        std::string input;
        const char* expected;
    } cases[] = {
        {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"}, {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& c : cases)
    {
        AString out;
        EXPECT_TRUE(Base64Encode(c.input.data(), u32(c.input.size()), out));
        EXPECT_EQ(ToStd(out), c.expected);
    }
}

TEST(Base64Test, NothingToEncodeAppendsNothing)
{
    AString out;
    EXPECT_TRUE(Base64Encode("abc", 0, out));
    EXPECT_TRUE(out.IsNull());
}

TEST(Base64Test, AppendsToExistingText)
{
    AString out("name:");
    const AString shared(out);
    EXPECT_TRUE(Base64Encode("foo", 3, out));
    EXPECT_EQ(ToStd(out), "name:Zm9v");
    EXPECT_EQ(ToStd(shared), "name:");
}

TEST(Base64Test, EncodesBytesOfTheOutputItself)
{
    AString out(std::string(31, 'a').c_str());
    EXPECT_TRUE(Base64Encode(out.GetData(), 3, out));
    EXPECT_EQ(ToStd(out), std::string(31, 'a') + "YWFh");
}

} // namespace
