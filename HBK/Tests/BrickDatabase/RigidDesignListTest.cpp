/*
 * Writes RigidDesigns.xml into a folder, has RigidDesignList read it, and checks the design ids or
 * the reason of the refusal. A good list comes first, then a missing file, then a table of bad
 * files run through one parameterised test. Tests that expect an empty list first read a good one,
 * so leftovers from the earlier read would show. The last test goes through BrickDatabase::Load,
 * where a refused list leaves a trace line but does not fail the load.
 */
#include "BrickDatabase/RigidDesignList.h"

#include "Base/Refusal.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

// Copies the ids into a standard vector, which GoogleTest can compare with a braced list and print
// when they differ.
std::vector<u32> IDsOf(const RigidDesignList& list)
{
    return std::vector<u32>(list.GetDesignIDs().begin(), list.GetDesignIDs().end());
}

// The ids keep the order of the file, neither sorted nor changed: 3794 stays before 3005. Elements
// with another name are skipped along with their designID, so 7 is not contained, and 4294967295
// is the largest id that fits.
TEST(RigidDesignListTest, ReadsTheDesignsInFileOrder)
{
    TemporaryFolder folder;
    folder.Write("RigidDesigns.xml", "<?xml version=\"1.0\"?>\n<RigidDesigns>\n"
                                     "  <Design designID=\"3794\"/>\n  <Other designID=\"7\"/>\n"
                                     "  <Design designID=\"3005\"/>\n  <Design designID=\"4294967295\"/>\n"
                                     "</RigidDesigns>\n");
    RigidDesignList list;
    Refusal refusal;
    ASSERT_TRUE(list.Read(folder.Open().Get(), refusal));
    EXPECT_FALSE(refusal.IsRefused());
    EXPECT_EQ(IDsOf(list), (std::vector<u32>{3794, 3005, 4294967295u}));
    EXPECT_TRUE(list.Contains(3005));
    EXPECT_FALSE(list.Contains(7));
    EXPECT_FALSE(list.Contains(3004));
}

// A missing file is no error: Read returns true. It still replaces the list, so the id 1 from the
// first read must be gone.
TEST(RigidDesignListTest, MissingFileGivesAnEmptyList)
{
    TemporaryFolder folder;
    folder.Write("RigidDesigns.xml", "<RigidDesigns><Design designID=\"1\"/></RigidDesigns>");
    RigidDesignList list;
    Refusal refusal;
    ASSERT_TRUE(list.Read(folder.Open().Get(), refusal));
    folder.Remove("RigidDesigns.xml");
    EXPECT_TRUE(list.Read(folder.Open().Get(), refusal));
    EXPECT_TRUE(list.GetDesignIDs().IsEmpty());
}

// One bad file and the exact reason expected for it.
struct BadList
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string text;
    const char* reason;
};

// GoogleTest finds this by argument type and prints the name alone, which keeps the very long
// texts of TooMany and TooLarge out of the output.
void PrintTo(const BadList& list, std::ostream* stream)
{
    *stream << list.name;
}

class RigidDesignListBadInputTest : public ::testing::TestWithParam<BadList>
{
};

// The good file read first puts one id into the list; after the refusal the list must be empty,
// not still holding the old id or part of the new file.
TEST_P(RigidDesignListBadInputTest, IsRefusedWithAReason)
{
    TemporaryFolder folder;
    folder.Write("RigidDesigns.xml", "<RigidDesigns><Design designID=\"1\"/></RigidDesigns>");
    RigidDesignList list;
    Refusal refusal;
    ASSERT_TRUE(list.Read(folder.Open().Get(), refusal));
    folder.Write("RigidDesigns.xml", GetParam().text);
    EXPECT_FALSE(list.Read(folder.Open().Get(), refusal));
    EXPECT_TRUE(list.GetDesignIDs().IsEmpty());
    EXPECT_EQ(ToStd(refusal.GetReason()), GetParam().reason);
}

// The ids run from 0 to count - 1 without repeats, so the number of elements is all that can be
// wrong with the result.
std::string ManyDesigns(u32 count)
{
    std::string text = "<RigidDesigns>";
    for (u32 i = 0; i < count; ++i)
        text += "<Design designID=\"" + std::to_string(i) + "\"/>";
    return text + "</RigidDesigns>";
}

// The limits are passed by as little as possible: 4294967296 is one more than 32 bits hold, and
// TooMany has one design above the maximum. TooLarge carries the maximum size in blanks, so its 29
// characters of tags push it over.
const BadList BadLists[] = {
    {"NoXML", "RigidDesigns 3005", "the file is no XML"},
    {"Unclosed", "<RigidDesigns><Design designID=\"3005\">", "the file is no XML"},
    {"WrongRoot", "<Designs><Design designID=\"3005\"/></Designs>", "the root element is not RigidDesigns"},
    {"NoDesignID", "<RigidDesigns><Design id=\"3005\"/></RigidDesigns>", "a Design element has no decimal designID"},
    {"Letters", "<RigidDesigns><Design designID=\"30a5\"/></RigidDesigns>",
     "a Design element has no decimal designID"},
    {"Sign", "<RigidDesigns><Design designID=\"-5\"/></RigidDesigns>", "a Design element has no decimal designID"},
    {"Empty", "<RigidDesigns><Design designID=\"\"/></RigidDesigns>", "a Design element has no decimal designID"},
    {"Beyond32Bits", "<RigidDesigns><Design designID=\"4294967296\"/></RigidDesigns>",
     "a Design element has no decimal designID"},
    {"TooMany", ManyDesigns(RigidDesignList::MaximumDesigns + 1), "the list names too many designs"},
    {"TooLarge", "<RigidDesigns>" + std::string(RigidDesignList::MaximumFileSize, ' ') + "</RigidDesigns>",
     "the file is too large"},
};

INSTANTIATE_TEST_SUITE_P(Files, RigidDesignListBadInputTest, ::testing::ValuesIn(BadLists),
                         [](const ::testing::TestParamInfo<BadList>& list) { return std::string(list.param.name); });

// The database reads the list with its primitives and traces a list it refuses.
TEST(RigidDesignListTest, DatabaseLoadReadsTheList)
{
    FixtureCopy fixture;
    fixture.Write("RigidDesigns.xml", "<RigidDesigns><Design designID=\"3005\"/><Design designID=\"3024\"/>"
                                      "</RigidDesigns>");
    {
        // This database lives in its own block, so it is released before the file is rewritten for
        // the second load.
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(fixture.Open().Get());
        ASSERT_TRUE(database->Load(true, false));
        EXPECT_EQ(IDsOf(database->GetRigidDesigns()), (std::vector<u32>{3005, 3024}));
    }
    fixture.Write("RigidDesigns.xml", "<RigidDesigns><Design designID=\"x\"/></RigidDesigns>");
    // Must exist before the load, since the line it looks for is traced while loading.
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(fixture.Open().Get());
    // The load succeeds although the list is refused; the primitives do not depend on it.
    ASSERT_TRUE(database->Load(false, false));
    EXPECT_TRUE(database->GetRigidDesigns().GetDesignIDs().IsEmpty());
    EXPECT_TRUE(trace.Contains(
        "BrickDatabase: The rigid design list could not be read: a Design element has no decimal designID"));
}

} // namespace
