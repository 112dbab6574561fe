#include "Base/Refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;

namespace {

struct StopLog : Refusal::Stoppable
{
    void Stop(const char* reason) override { reasons.emplace_back(reason); }
    std::vector<std::string> reasons;
};

TEST(RefusalTest, TheFirstReasonWinsAndStopsTheParserOnce)
{
    StopLog parser;
    Refusal refusal;
    refusal.StopOnRefusal(&parser);
    EXPECT_FALSE(refusal.IsRefused());
    EXPECT_STREQ(refusal.GetReasonUTF8(), "");

    EXPECT_FALSE(refusal.Refuse("a record is cut short"));
    EXPECT_FALSE(refusal.Refuse(String("the tree does not begin with a directory record")));
    EXPECT_TRUE(refusal.IsRefused());
    EXPECT_EQ(refusal.GetReason(), String("a record is cut short"));
    EXPECT_STREQ(refusal.GetReasonUTF8(), "a record is cut short");
    EXPECT_EQ(parser.reasons, std::vector<std::string>{"a record is cut short"});
}

TEST(RefusalTest, ClearingReadiesItForTheNextInput)
{
    Refusal refusal;
    refusal.Refuse("no end record");
    refusal.Clear();
    EXPECT_FALSE(refusal.IsRefused());
    EXPECT_TRUE(refusal.GetReason().IsEmpty());
    refusal.Refuse("a member is encrypted");
    EXPECT_STREQ(refusal.GetReasonUTF8(), "a member is encrypted");
}

} // namespace
