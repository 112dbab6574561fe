/*
 * Checks how a folder tree is read from bytes and written back. Expected bytes are put together by
 * the record helpers of ZokTestSupport, then compared with what Serialize gives or fed to Parse.
 * The tests cover the record sizes, both byte orders, and the reason text left behind when Parse
 * refuses a damaged tree.
 */
#include "Storage/Zok/MonolithTree.h"

#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/MonolithTreeFile.h"
#include "ZokTestSupport.h"

namespace VARO {
namespace {

using namespace ZokTest;

// The root is an ordinary directory record with an empty name and flags 0, where named entries
// default to flags 7.
std::string RootRecord(u32 count, const std::string& children)
{
    return DirectoryRecord(u"", count, children, 0);
}

bool Parses(const std::string& bytes, bool littleEndian = false)
{
    // The byte order must be set before Parse, since it decides how the fields are read.
    MonolithTree tree(nullptr);
    tree.SetLittleEndian(littleEndian);
    return tree.Parse(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
}

std::string Serialized(const MonolithTree& tree)
{
    BasicArray<u8> out;
    EXPECT_TRUE(tree.Serialize(out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

TEST(MonolithTreeTest, RecordsHaveTheirFixedLayout)
{
    MonolithTree tree(nullptr);
    EXPECT_EQ(Serialized(tree), RootRecord(0, ""));
    // An empty root takes 2 bytes of tag, 4 of flags, 2 for the end of its empty name, 8 of size
    // and 4 of child count, 20 together.
    EXPECT_EQ(Serialized(tree).size(), 20u);

    auto* file = new MonolithTreeFile(&tree, tree.GetRoot(), String("a"),
                                      AttributeReadable | AttributeWritable | AttributeRemovable);
    file->SetSizeInMemory(5);
    tree.GetRoot()->AppendChild(file);
    // Tag 2, flags 4, name "a" with its end 4, size 8 and times 24 make 42. The 5 bytes of content
    // are not part of the record.
    EXPECT_EQ(file->GetRecordSize(), 42u);
    // A directory's record size includes its children: 20 + 42 = 62.
    EXPECT_EQ(tree.GetRoot()->GetRecordSize(), 62u);
    EXPECT_EQ(Serialized(tree), RootRecord(1, FileRecord(u"a", 5)));
}

TEST(MonolithTreeTest, ReadsBothByteOrders)
{
    // Sub holds x.xml, and b follows as the root's second child. A reader that lost count of the
    // nesting would put b in the wrong folder.
    const std::string bigEndian =
        RootRecord(2, DirectoryRecord(u"Sub", 1, FileRecord(u"x.xml", 3, 0x13)) + FileRecord(u"b", 1234));
    MonolithTree tree(nullptr);
    ASSERT_TRUE(tree.Parse(reinterpret_cast<const u8*>(bigEndian.data()), bigEndian.size()));
    // The stored name is "Sub", so finding it as "SUB" shows that lookup ignores case.
    const MonolithTreeEntry* sub = tree.GetRoot()->Find(String("SUB"));
    ASSERT_TRUE(sub && sub->IsDirectory());
    const MonolithTreeEntry* x = static_cast<const MonolithTreeDirectory*>(sub)->Find(String("x.xml"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->GetSize(), 3u);
    // The flags 0x13 given above must come out as readable, writable and carried.
    EXPECT_EQ(x->GetAttributes(), AttributeReadable | AttributeWritable | AttributeCarried);
    EXPECT_EQ(Serialized(tree), bigEndian);

    // The same tree with every field little-endian.
    std::string littleEndian;
    {
        // The byte helpers write big-endian fields, so the little-endian form is made by parsing
        // those bytes first and switching the order before writing.
        MonolithTree same(nullptr);
        ASSERT_TRUE(same.Parse(reinterpret_cast<const u8*>(bigEndian.data()), bigEndian.size()));
        same.SetLittleEndian(true);
        littleEndian = Serialized(same);
    }
    // Without this check, a tree that ignored the byte order setting in both directions would
    // still pass the rest.
    EXPECT_NE(littleEndian, bigEndian);
    MonolithTree little(nullptr);
    little.SetLittleEndian(true);
    ASSERT_TRUE(little.Parse(reinterpret_cast<const u8*>(littleEndian.data()), littleEndian.size()));
    const MonolithTreeEntry* b = little.GetRoot()->Find(String("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetSize(), 1234u);
}

std::string Nested(int depth)
{
    // A directory's children follow its header, so the levels are headers in a row.
    const std::string level = DirectoryRecord(u"d", 1, "");
    // depth counts the folders below the root. For 3, the root is followed by two headers with one
    // child each and a last one with none.
    std::string record = RootRecord(1, "");
    record.reserve(record.size() + level.size() * depth);
    for (int i = 1; i < depth; ++i)
        record += level;
    return record + DirectoryRecord(u"d", 0, "");
}

TEST(MonolithTreeTest, DamagedAndHostileTreesAreRefused)
{
    const std::string file = FileRecord(u"a", 5);
    const char* const cut = "a record is cut short";
    const char* const badName = "an entry's name is empty or leads out of its folder";
    const char* const deep = "the folders nest too deeply";
    // Each row holds damaged bytes and the exact reason expected. Most start from a sound record
    // and spoil one thing: substr(2) drops the two tag bytes so that another tag can take their
    // place, and keeping 2 + 4 + 4 + 3 bytes of the file record leaves three of the eight size
    // bytes. Cutting the root to 18 bytes leaves half of its child count.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", cut},
        {"one byte", std::string(1, '\0'), cut},
        {"root tag 2", BigEndian(2, 2) + RootRecord(0, "").substr(2),
         "the tree does not begin with a directory record"},
        {"child tag 3", RootRecord(1, BigEndian(3, 2) + file.substr(2)), "a record has an unknown tag"},
        {"more children counted than present", RootRecord(2, file), cut},
        {"huge child count", RootRecord(0xFFFFFFFF, file), cut},
        {"record cut inside its size field", RootRecord(1, file.substr(0, 2 + 4 + 4 + 3)), cut},
        {"record cut inside its times", RootRecord(1, file.substr(0, file.size() - 4)), cut},
        {"name without its end", RootRecord(1, BigEndian(2, 2) + BigEndian(7, 4) + BigEndian('a', 2)), cut},
        {"stored size below 20", RootRecord(1, FileRecord(u"a", 0).replace(12, 8, BigEndian(19, 8))),
         "an entry's stored size is below 20"},
        {"root count cut off", RootRecord(0, "").substr(0, 18), cut},
        {"empty name", RootRecord(1, FileRecord(u"", 1)), badName},
        {"dot", RootRecord(1, FileRecord(u".", 1)), badName},
        {"dot dot", RootRecord(1, DirectoryRecord(u"..", 0, "")), badName},
        {"slash", RootRecord(1, FileRecord(u"a/b", 1)), badName},
        {"backslash", RootRecord(1, FileRecord(u"a\\b", 1)), badName},
        {"nested too deep", Nested(MonolithTree::MaxDepth + 1), deep},
        {"nested far too deep", Nested(20000), deep},
    };
    for (const auto& test : cases)
    {
        MonolithTree tree(nullptr);
        EXPECT_FALSE(tree.Parse(reinterpret_cast<const u8*>(test.bytes.data()), test.bytes.size()))
            << test.what;
        // A refusal must come with a reason. A missing one ends the test here, before the text is
        // compared.
        ASSERT_NE(tree.GetRefusal(), nullptr) << test.what;
        EXPECT_STREQ(tree.GetRefusal(), test.reason) << test.what;
    }

    // The deepest allowed nesting and the undamaged file record are accepted, so the refusals
    // above come from the damage and not from the helpers. Together with the MaxDepth + 1 row this
    // pins the limit exactly.
    EXPECT_TRUE(Parses(Nested(MonolithTree::MaxDepth)));
    EXPECT_TRUE(Parses(RootRecord(1, file)));
}

} // namespace
} // namespace VARO
