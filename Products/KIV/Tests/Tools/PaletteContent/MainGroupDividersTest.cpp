#include "BrickDatabase/Primitive.h"
#include "KIVLib/Core/BrickPalette.h"
#include "ShippedContent.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <set>

namespace VARO::PaletteContentTest {
namespace {

// The process-wide main-group tables as at start-up, before and after each test.
class MainGroupDividersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        ASSERT_TRUE(shipped.loaded);
    }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        BrickPalette::DisplayMainGroupMap().Clear();
        BrickPalette::MainGroupOrderList().Clear();
    }

    // The divider picture of a main group, or a null image.
    QImage Divider(u32 group)
    {
        String name("MainGroupDividers/");
        name.Append(group);
        name += ".png";
        AString bytes;
        if (!ReadWhole(*shipped.folder, name, bytes))
            return QImage();
        return QImage::fromData(QByteArray(bytes.GetData(), static_cast<int>(bytes.GetLength())), "PNG");
    }

    ShippedDatabase& shipped = ShippedDatabase::Get();
};

TEST_F(MainGroupDividersTest, TheMainGroupFileLoadsWithoutADiagnostic)
{
    Testing::VerboseTraceLines trace;
    EXPECT_TRUE(BrickPalette::LoadMainGroupMap(*shipped.folder));
    EXPECT_EQ(trace.Text(), "");
    // The figure parts keep their own groups and show under one heading.
    EXPECT_EQ(BrickPalette::GetDisplayMainGroup(245), 240u);
    EXPECT_EQ(BrickPalette::GetDisplayMainGroup(252), 240u);
    EXPECT_EQ(BrickPalette::GetDisplayMainGroup(218), 218u);
    EXPECT_GE(BrickPalette::MainGroupOrderList().GetSize(), 10u);
}

// Whatever heading a design shows under, its divider has its own 2 x 2 sheet.
TEST_F(MainGroupDividersTest, EveryDesignHasAMainGroupWithADividerPicture)
{
    ASSERT_TRUE(BrickPalette::LoadMainGroupMap(*shipped.folder));
    BasicArray<u32> designs;
    shipped.database->GetDesignIDs(designs);
    ASSERT_GT(designs.GetSize(), 200u);
    std::set<u32> groups;
    auto addGroup = [&groups](const String* text, u32 designID) {
        u32 group = 0;
        u32 pos = 0;
        ASSERT_TRUE(text && text->ParseUInt32(group, pos)) << designID;
        EXPECT_NE(group, 0u) << designID;
        groups.insert(group);
        groups.insert(BrickPalette::GetDisplayMainGroup(group));
    };
    for (u32 designID : designs)
    {
        const BrickDatabase::Brick* brick = shipped.database->GetBrick(designID);
        ASSERT_NE(brick, nullptr);
        addGroup(brick->keyValues.Lookup(String("maingroupid")), designID);
        // The parts of an assembly, which are offered only within it, keep their own groups.
        for (const BrickDatabase::Part& part : brick->parts)
        {
            const Primitive* primitive = shipped.database->GetPrimitive(part.designID);
            ASSERT_NE(primitive, nullptr);
            addGroup(primitive->GetAnnotations().Lookup(String("maingroupid")), part.designID);
        }
    }
    for (u32 group : groups)
    {
        const QImage picture = Divider(group);
        EXPECT_EQ(picture.size(), QSize(128, 128)) << "main group " << group;
    }
    const BrickDatabase::Brick* baseplate = shipped.database->GetBrick(3811);
    ASSERT_NE(baseplate, nullptr);
    EXPECT_EQ(ToStd(*baseplate->keyValues.Lookup(String("maingroupid"))), "218");
}

// The four cells differ (rest, pointer, pressed, disabled) and each shows a part on its card.
TEST_F(MainGroupDividersTest, TheFourCellsOfASheetShowTheirStates)
{
    const QImage sheet = Divider(202).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(sheet.isNull());
    QImage cells[4];
    for (int i = 0; i < 4; ++i)
        cells[i] = sheet.copy((i % 2) * 64, (i / 2) * 64, 64, 64);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(cells[i], cells[j]) << i << " and " << j;
    // The card's middle is not its plain background: a part is drawn there.
    for (const QImage& cell : cells)
        EXPECT_NE(cell.pixel(30, 29), cell.pixel(8, 56));
}

} // namespace
} // namespace VARO::PaletteContentTest
