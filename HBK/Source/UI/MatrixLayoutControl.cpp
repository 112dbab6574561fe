/*
 * Places the listed controls in equal cells and, depending on the mode, resizes itself to fit
 * them. Changes to the settings or the list end in Layout, which fixes a width, derives columns
 * and rows from it, and then walks the list cell by cell. Layout can change the control's own
 * size, so the inLayout flag keeps OnRectangleChanged from starting it again.
 */
#include "UI/MatrixLayoutControl.h"

#include "Base/ValueText.h"
#include "UI/LayoutRounding.h"

#include <algorithm>
#include <cmath>

namespace VARO {

MatrixLayoutControl::MatrixLayoutControl(ControlManager* owner) : Control(owner) {}

MatrixLayoutControl::~MatrixLayoutControl() = default;

void MatrixLayoutControl::SetMatrixSize(const Vector2& cellSize)
{
    if (cellSize == matrixSize)
        return;
    matrixSize = cellSize;
    Layout();
}

void MatrixLayoutControl::SetAutoSizeMode(u32 mode)
{
    autoSizeMode = mode;
    Layout();
}

void MatrixLayoutControl::SetLeftToRight(bool value)
{
    leftToRight = value;
    Layout();
}

void MatrixLayoutControl::SetTopToBottom(bool value)
{
    topToBottom = value;
    Layout();
}

void MatrixLayoutControl::SetSpacing(float value)
{
    // Rounds before comparing, so a change that vanishes in rounding, such as 2.6 after 3, causes
    // no new layout.
    const float rounded = RoundLayoutDistance(value);
    if (rounded == spacing)
        return;
    spacing = rounded;
    Layout();
}

void MatrixLayoutControl::AddControl(Control* control)
{
    if (!control)
        return;
    control->SetParent(this, nullptr);
    controls.Append(RefPointer<Control>(control));
    Layout();
}

void MatrixLayoutControl::RemoveControl(Control* control)
{
    // AddControl refuses null, so a null is not found here and control is safe to use below.
    const u32 index = controls.Find(RefPointer<Control>(control));
    if (index == Controls::npos)
        return;
    // A control that has since been given another parent stays with that parent and only leaves
    // the list.
    if (control->GetParent() == this)
        control->SetParent(nullptr, nullptr);
    controls.Erase(index);
    Layout();
}

void MatrixLayoutControl::RemoveControls()
{
    for (const RefPointer<Control>& control : controls)
        if (control->GetParent() == this)
            control->SetParent(nullptr, nullptr);
    controls.Clear();
    Layout();
}

bool MatrixLayoutControl::ParseAutoSizeMode(u32& mode, const String& text, u32& pos)
{
    static const char* const tokens[] = {"height", "column", "row", "none", "0", "1", "2", "3"};
    for (u32 index = 0; index < 8; ++index)
    {
        if (MatchToken(String(tokens[index]), text, pos, ','))
        {
            // The four names and the four digits run in the same order, so the remainder gives the
            // mode: "row" at index 2 and "2" at index 6 both give 2.
            mode = index % 4;
            return true;
        }
    }
    mode = AutoSizeHeight;
    return false;
}

void MatrixLayoutControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    if (!inLayout)
        Layout();
    Control::OnRectangleChanged(oldPosition, oldSize);
}

// The last column needs no gap after it, so one spacing is added to the width first. At width 100,
// cells of 30 and spacing 5, 105 / 35 gives 3 columns.
u32 MatrixLayoutControl::CountColumns(float width) const
{
    const float cellStep = matrixSize.x + spacing;
    if (cellStep == 0.0f)
        return 1;
    const float columns = std::trunc((width + spacing) / cellStep);
    // Never more columns than children need, which also keeps the cast defined.
    const float most = static_cast<float>(std::max<u32>(controls.GetSize(), 1));
    // Written as a negation so that a NaN also ends in one column. The result is at least 1, which
    // Layout needs for its division.
    if (!(columns >= 1.0f))
        return 1;
    return static_cast<u32>(std::min(columns, most));
}

void MatrixLayoutControl::Layout()
{
    inLayout = true;
    const u32 count = controls.GetSize();
    const float gaps = count > 1 ? static_cast<float>(count - 1) : 0.0f;
    float width = GetSize().x;
    if (autoSizeMode == AutoSizeColumn)
        width = static_cast<float>(count) * matrixSize.x + gaps * spacing;
    else if (autoSizeMode == AutoSizeRow)
        width = matrixSize.x + gaps * spacing;

    const u32 columns = CountColumns(width);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows. An empty list gives 0 rows.
    const u32 rows = (count + columns - 1) / columns;
    const float rowGaps = rows > 1 ? static_cast<float>(rows - 1) : 0.0f;
    const float height = static_cast<float>(rows) * matrixSize.y + rowGaps * spacing;
    if (autoSizeMode != AutoSizeNone)
        SetSize(Vector2(width, height));
    // Read back because with AutoSizeNone the size was not set, and the reversed directions start
    // from the real far edge.
    const Vector2 actual = GetSize();

    // From right to left at width 100, with cells of 30 and spacing 5, the cells start at 70, 35
    // and 0.
    const float startX = leftToRight ? 0.0f : actual.x - matrixSize.x;
    const float stepX = leftToRight ? matrixSize.x + spacing : -(matrixSize.x + spacing);
    const float stepY = topToBottom ? matrixSize.y + spacing : -(matrixSize.y + spacing);
    Vector2 cell(startX, topToBottom ? 0.0f : actual.y - matrixSize.y);
    u32 column = 0;
    for (const RefPointer<Control>& control : controls)
    {
        control->SetRect(Rect(cell, matrixSize));
        cell.x += stepX;
        if (++column == columns)
        {
            column = 0;
            cell.x = startX;
            cell.y += stepY;
        }
    }
    inLayout = false;
}

} // namespace VARO
