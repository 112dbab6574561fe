#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/Control.h"

namespace VARO {

// Arranges its listed children in a grid of equal cells, row by row, and can
// size itself to hold them. Draws nothing itself.
class MatrixLayoutControl : public Control
{
public:
    enum AutoSizeMode : u32
    {
        // Fits the height to the rows at the current width.
        AutoSizeHeight = 0,
        // Every child in one row.
        AutoSizeColumn = 1,
        // One cell width plus the gaps.
        AutoSizeRow = 2,
        AutoSizeNone = 3,
    };

    using Controls = BasicArray<RefPointer<Control>>;

    explicit MatrixLayoutControl(ControlManager* manager);
    ~MatrixLayoutControl() override;

    const Vector2& GetMatrixSize() const { return matrixSize; }
    void SetMatrixSize(const Vector2& size);
    u32 GetAutoSizeMode() const { return autoSizeMode; }
    void SetAutoSizeMode(u32 mode);
    bool GetLeftToRight() const { return leftToRight; }
    void SetLeftToRight(bool value);
    bool GetTopToBottom() const { return topToBottom; }
    void SetTopToBottom(bool value);
    float GetSpacing() const { return spacing; }
    // Rounded to a whole number.
    void SetSpacing(float value);

    // The same control added twice takes two cells.
    void AddControl(Control* control);
    void RemoveControl(Control* control);
    void RemoveControls();
    u32 GetNumberOfControls() const { return controls.GetSize(); }
    Controls::const_iterator GetControlsBegin() const { return controls.begin(); }
    Controls::const_iterator GetControlsEnd() const { return controls.end(); }

    // "height", "column", "row", "none" or a digit 0 to 3 at pos; false (mode 0) otherwise.
    static bool ParseAutoSizeMode(u32& mode, const String& text, u32& pos);

    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;

    // Places the listed children; a subclass may place them its own way.
    virtual void Layout();

private:
    u32 CountColumns(float width) const;

    Vector2 matrixSize;
    Controls controls;
    u32 autoSizeMode = AutoSizeHeight;
    bool inLayout = false;
    bool leftToRight = true;
    bool topToBottom = true;
    float spacing = 0.0f;
};

} // namespace VARO
