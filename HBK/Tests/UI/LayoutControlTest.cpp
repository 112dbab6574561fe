/*
 * Checks how two layout containers place and size their children: a matrix that flows equal cells
 * into rows, and an array that stacks children of differing extents along one axis. Two fixtures
 * build a container on the background, fill it with bare controls and keep a reference to those
 * they add. The tests change a property or a child and read positions and sizes straight back,
 * with no update call between, so they also pin down that the layout runs at once. Parsing of the
 * auto size words is tested apart, without a container.
 */
#include "UI/ArrayLayoutControl.h"
#include "UI/MatrixLayoutControl.h"

#include "ControlTestSupport.h"

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class MatrixLayoutControlTest : public ControlFixture
{
protected:
    MatrixLayoutControlTest()
    {
        // The member initializer of matrix has run before this body, so the control exists here. A
        // start height of 10 lets a test tell a fitted height from one left alone.
        EXPECT_TRUE(matrix->Create(Background(), nullptr, 7, Rect(0, 0, 300, 10), 0, true));
    }

    // The children get a default rectangle, so any size read later was given by the matrix. The
    // reference kept in the vector lets a test still inspect a control after the matrix has let go
    // of it.
    void AddChildren(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            RefPointer<Control> child = VARO::Make<Control>(manager.Get());
            EXPECT_TRUE(child->Create(nullptr, nullptr, 7, Rect(), 0, true));
            matrix->AddControl(child.Get());
            children.push_back(child);
        }
    }
    // Lists x in the order of adding, so a single comparison covers both the placement and the
    // order.
    std::vector<float> Xs() const
    {
        std::vector<float> xs;
        for (const RefPointer<Control>& child : children)
            xs.push_back(child->GetPosition().x);
        return xs;
    }

    RefPointer<MatrixLayoutControl> matrix = VARO::Make<MatrixLayoutControl>(manager.Get());
    std::vector<RefPointer<Control>> children;
};

TEST_F(MatrixLayoutControlTest, FitsTheHeightToRowsOfEqualCells)
{
    matrix->SetMatrixSize(Vector2(64, 64));
    matrix->SetSpacing(10);
    AddChildren(7);
    // Four cells take 4 x 64 + 3 x 10 = 286 of the 300 units and a fifth would need 360, so seven
    // children make two rows: 2 x 64 + 10 = 138.
    EXPECT_EQ(matrix->GetSize(), Vector2(300, 138));
    EXPECT_EQ(Xs(), (std::vector<float>{0, 74, 148, 222, 0, 74, 148}));
    EXPECT_EQ(children[3]->GetPosition().y, 0.0f);
    EXPECT_EQ(children[4]->GetPosition().y, 74.0f);
    EXPECT_EQ(children[6]->GetSize(), Vector2(64, 64));

    matrix->SetLeftToRight(false);
    // Mirrored, a cell starts at 300 - 64 - x: 0 becomes 236 and 222 becomes 14. The short second
    // row also fills from the right.
    EXPECT_EQ(Xs(), (std::vector<float>{236, 162, 88, 14, 236, 162, 88}));
    matrix->SetTopToBottom(false);
    // The first row now lies at the bottom, at 138 - 64 = 74.
    EXPECT_EQ(children[0]->GetPosition().y, 74.0f);
    EXPECT_EQ(children[4]->GetPosition().y, 0.0f);
}

TEST_F(MatrixLayoutControlTest, EachAutoSizeModeSizesTheMatrix)
{
    struct Case
    {
        u32 mode;
        u32 children;
        float spacing;
        Vector2 size;
        float lastX;
        float lastY;
    };
    // With cells of 32 and spacing 4, the third column starts at 2 x 36 = 72 and three columns
    // span 3 x 32 + 2 x 4 = 104. Two columns with spacing 16 span 2 x 32 + 16 = 80. Without
    // children, column mode shrinks to nothing while row mode keeps the width of one cell.
    const Case cases[] = {
        {MatrixLayoutControl::AutoSizeHeight, 3, 4, Vector2(300, 32), 72, 0},
        {MatrixLayoutControl::AutoSizeColumn, 3, 4, Vector2(104, 32), 72, 0},
        {MatrixLayoutControl::AutoSizeRow, 3, 0, Vector2(32, 96), 0, 64},
        // (n - 2) x s reaches the cell width: two columns.
        {MatrixLayoutControl::AutoSizeRow, 4, 16, Vector2(80, 80), 48, 48},
        {MatrixLayoutControl::AutoSizeNone, 3, 4, Vector2(300, 10), 72, 0},
        {MatrixLayoutControl::AutoSizeColumn, 0, 4, Vector2(0, 0), 0, 0},
        {MatrixLayoutControl::AutoSizeRow, 0, 4, Vector2(32, 0), 0, 0},
    };
    for (const Case& c : cases)
    {
        // Mode times a hundred plus the child count differs for each entry of the table, so a
        // failure names its case.
        SCOPED_TRACE(c.mode * 100 + c.children);
        // One matrix serves all cases. The vector must be emptied along with it, or back() below
        // would return a child of the previous case.
        matrix->RemoveControls();
        children.clear();
        // Auto sizing is off while the start size is set, so a mode left by the previous case
        // cannot replace the 300 x 10 that the none case expects to keep.
        matrix->SetAutoSizeMode(MatrixLayoutControl::AutoSizeNone);
        matrix->SetSize(Vector2(300, 10));
        matrix->SetMatrixSize(Vector2(32, 32));
        matrix->SetSpacing(c.spacing);
        AddChildren(c.children);
        matrix->SetAutoSizeMode(c.mode);
        EXPECT_EQ(matrix->GetSize(), c.size);
        // Two cases have no children, and back() on an empty vector is undefined.
        if (!children.empty())
        {
            EXPECT_EQ(children.back()->GetPosition(), Vector2(c.lastX, c.lastY));
        }
    }
}

TEST_F(MatrixLayoutControlTest, ANarrowMatrixKeepsOneChildPerRowAndResizingReflows)
{
    matrix->SetAutoSizeMode(MatrixLayoutControl::AutoSizeNone);
    matrix->SetSize(Vector2(20, 10));
    matrix->SetMatrixSize(Vector2(32, 16));
    AddChildren(3);
    // A 32 wide cell does not fit into 20, but the column count stops at one, so the third child
    // sits at 2 x 16 = 32. No spacing was set, and it counts as 0.
    EXPECT_EQ(children[2]->GetPosition(), Vector2(0, 32));
    EXPECT_EQ(matrix->GetSize(), Vector2(20, 10));
    matrix->SetSize(Vector2(100, 10));
    // Three cells need 96 of the 100 units, so the same children now share one row.
    EXPECT_EQ(children[2]->GetPosition(), Vector2(64, 0));
    // Cells of zero size and no spacing: one column, no division by zero.
    matrix->SetMatrixSize(Vector2(0, 0));
    EXPECT_EQ(children[2]->GetPosition(), Vector2(0, 0));
}

TEST_F(MatrixLayoutControlTest, SpacingIsAWholeNumberHalvesUpwards)
{
    // The rounding acts like floor(x + 0.5): -2.5 becomes -2 and not -3, and 2.49 becomes
    // floor(2.99) = 2.
    const std::pair<float, float> cases[] = {{2.5f, 3}, {3.4f, 3}, {-2.5f, -2}, {2.49f, 2}};
    for (const auto& [given, stored] : cases)
    {
        matrix->SetSpacing(given);
        EXPECT_EQ(matrix->GetSpacing(), stored) << given;
    }
}

TEST_F(MatrixLayoutControlTest, RemovingDetachesAndKeepsTheOrder)
{
    matrix->SetMatrixSize(Vector2(10, 10));
    AddChildren(3);
    matrix->RemoveControl(children[0].Get());
    EXPECT_EQ(children[0]->GetParent(), nullptr);
    EXPECT_EQ(matrix->GetNumberOfControls(), 2u);
    // The remaining children close the gap without changing places: the second moves to the first
    // cell and the third follows it.
    EXPECT_EQ(children[1]->GetPosition(), Vector2(0, 0));
    EXPECT_EQ(children[2]->GetPosition(), Vector2(10, 0));
    // A control that moved elsewhere is released but left where it is.
    children[1]->SetParent(Background(), nullptr);
    matrix->RemoveControls();
    EXPECT_EQ(children[1]->GetParent(), Background());
    EXPECT_EQ(children[2]->GetParent(), nullptr);
    // This control has already been removed, so the call must leave the count at 0.
    matrix->RemoveControl(children[2].Get());
    EXPECT_EQ(matrix->GetNumberOfControls(), 0u);
}

TEST(MatrixLayoutParseTest, AutoSizeWordsAndDigits)
{
    const std::pair<const char*, u32> words[] = {{"height", 0}, {"column", 1}, {"row", 2}, {"none", 3},
                                                 {"0", 0},      {"2", 2},      {"3,x", 3}};
    for (const auto& [text, expected] : words)
    {
        // Nine is not among the expected modes, so a parser that reports success without writing
        // the mode is caught.
        u32 mode = 9;
        u32 pos = 0;
        EXPECT_TRUE(MatrixLayoutControl::ParseAutoSizeMode(mode, String(text), pos)) << text;
        EXPECT_EQ(mode, expected) << text;
    }
    u32 mode = 9;
    u32 pos = 0;
    // The whole word must match: "rows" fails although it begins with "row". A failed parse still
    // overwrites the mode with a default, 0 for the matrix and 1 for the array.
    EXPECT_FALSE(MatrixLayoutControl::ParseAutoSizeMode(mode, String("rows"), pos));
    EXPECT_EQ(mode, 0u);
    EXPECT_FALSE(ArrayLayoutControl::ParseAutoSizeMode(mode, String("none"), pos));
    EXPECT_EQ(mode, 1u);
    EXPECT_TRUE(ArrayLayoutControl::ParseAutoSizeMode(mode, String("both"), pos));
    EXPECT_EQ(mode, 2u);
}

class ArrayLayoutControlTest : public ControlFixture
{
protected:
    ArrayLayoutControlTest()
    {
        EXPECT_TRUE(array->Create(Background(), nullptr, 7, Rect(0, 0, 50, 50), 0, true));
    }

    // Returns a plain pointer for convenience; the vector holds the reference that keeps the child
    // alive.
    Control* Add(const Vector2& size)
    {
        RefPointer<Control> child = VARO::Make<Control>(manager.Get());
        EXPECT_TRUE(child->Create(nullptr, nullptr, 7, Rect(size), 0, true));
        array->AddControl(child.Get());
        children.push_back(child);
        return child.Get();
    }
    std::vector<float> Ys() const
    {
        std::vector<float> ys;
        for (const RefPointer<Control>& child : children)
            ys.push_back(child->GetPosition().y);
        return ys;
    }

    RefPointer<ArrayLayoutControl> array = VARO::Make<ArrayLayoutControl>(manager.Get());
    std::vector<RefPointer<Control>> children;
};

TEST_F(ArrayLayoutControlTest, StacksRoundedExtentsForwardsAndReversed)
{
    array->SetColumnMode(false);
    array->SetSpacing(2);
    Add(Vector2(10, 10));
    Add(Vector2(10, 20.4f));
    Add(Vector2(10, 5));
    // The extent 20.4 counts as 20, so the height is 10 + 20 + 5 + 2 x 2 = 39. The width stays 50
    // because this mode sizes the stacking axis alone.
    EXPECT_EQ(array->GetSize(), Vector2(50, 39));
    EXPECT_EQ(Ys(), (std::vector<float>{0, 12, 34}));
    array->SetReverseMode(true);
    // Reversed, the first child ends at the far edge: 39 - 10 = 29, then 29 - 2 - 20 = 7, then 0.
    EXPECT_EQ(Ys(), (std::vector<float>{29, 7, 0}));
}

TEST_F(ArrayLayoutControlTest, ColumnsSizeBothAxesAndCountTheScale)
{
    array->SetAutoSizeMode(ArrayLayoutControl::AutoSizeBoth);
    array->SetSpacing(30);
    Add(Vector2(20, 10));
    Add(Vector2(40, 25));
    Control* scaled = Add(Vector2(15, 15));
    // The scale changes after the child was added, so the array has to react to it as it does to a
    // resize.
    scaled->SetScale(Vector2(1.5f, 1.5f));
    // 22.5 counts 23.
    EXPECT_EQ(array->GetSize(), Vector2(20 + 40 + 23 + 2 * 30, 25));
    EXPECT_EQ(scaled->GetPosition(), Vector2(120, 0));
}

TEST_F(ArrayLayoutControlTest, ChildrenThatHideMoveOrResizeReflowAtOnce)
{
    array->SetColumnMode(false);
    Control* first = Add(Vector2(10, 10));
    Add(Vector2(10, 20));
    first->SetVisible(false);
    EXPECT_EQ(children[1]->GetPosition().y, 0.0f);
    EXPECT_EQ(array->GetSize().y, 20.0f);
    first->SetVisible(true);
    EXPECT_EQ(children[1]->GetPosition().y, 10.0f);
    first->SetSize(Vector2(10, 15));
    EXPECT_EQ(children[1]->GetPosition().y, 15.0f);
    // The array owns the placement, so a position set from outside is undone by the reflow.
    first->SetPosition(Vector2(3, 40));
    EXPECT_EQ(first->GetPosition(), Vector2(0, 0));
    // A removed child is no longer watched.
    array->RemoveControl(first);
    first->SetSize(Vector2(10, 50));
    EXPECT_EQ(children[1]->GetPosition().y, 0.0f);
}

TEST_F(ArrayLayoutControlTest, MarginsCountOnlyWhenTheArraySizesItself)
{
    array->SetColumnMode(false);
    array->SetLeadingMargin(5);
    array->SetTrailingMargin(5);
    array->SetSpacing(4);
    // No shown child: the margins less one spacing.
    EXPECT_EQ(array->GetSize().y, 6.0f);
    // With auto sizing off the new margin is stored, but the size stays at the 5 + 5 - 4 = 6
    // computed before.
    array->SetAutoSizeMode(ArrayLayoutControl::AutoSizeOff);
    array->SetTrailingMargin(20);
    EXPECT_EQ(array->GetTrailingMargin(), 20.0f);
    EXPECT_EQ(array->GetSize().y, 6.0f);
}

TEST_F(ArrayLayoutControlTest, InsertingFirstChangesTheLayoutOrderNotTheTreeOrder)
{
    Add(Vector2(10, 10));
    RefPointer<Control> inserted = VARO::Make<Control>(manager.Get());
    ASSERT_TRUE(inserted->Create(nullptr, nullptr, 7, Rect(Vector2(7, 7)), 0, true));
    array->InsertControl(inserted.Get(), 0);
    EXPECT_EQ(inserted->GetPosition().x, 0.0f);
    EXPECT_EQ(children[0]->GetPosition().x, 7.0f);
    // Index 0 applies to the layout sequence; in the control tree the newcomer still goes last.
    EXPECT_EQ(array->GetLastChild(), inserted.Get());
    RefPointer<Control> appended = VARO::Make<Control>(manager.Get());
    ASSERT_TRUE(appended->Create(nullptr, nullptr, 7, Rect(Vector2(3, 3)), 0, true));
    // An index past the end appends, after 7 + 10 = 17 units of earlier children.
    array->InsertControl(appended.Get(), 99);
    EXPECT_EQ(appended->GetPosition().x, 17.0f);
}

} // namespace
