#pragma once

#include "Base/Geometry/Rect.h"
#include "UI/ButtonControl.h"

namespace VARO {

// A button whose picture for each state is a region of a skin drawn in nine
// pieces: corners at their size, edges stretched along, the centre both ways.
// It can size itself to its text plus margins.
class StretchableButtonControl : public ButtonControl
{
public:
    enum Piece
    {
        TopLeft = 0,
        Top,
        TopRight,
        Left,
        Centre,
        Right,
        BottomLeft,
        Bottom,
        BottomRight,
        PieceCount,
    };

    explicit StretchableButtonControl(ControlManager* owner);
    ~StretchableButtonControl() override;

    // Before Control::Create. Pieces are skin rectangles in row order; only
    // the corners' sizes are read when drawing. The state pictures never
    // resize the button.
    virtual bool CreateStretchable(const Rect pieces[PieceCount], u32 verticalMargin, u32 horizontalMargin);

    void Draw(ControlRenderContext& context) override;
    // Width limit 0 means none; the text is truncated at the limit.
    void ResizeToFitText(int maxWidth) override;

    const Rect& GetPiece(int piece) const { return pieces[piece]; }
    u32 GetVerticalMargin() const { return verticalMargin; }
    u32 GetHorizontalMargin() const { return horizontalMargin; }

protected:
    // The laid-out text's size; false without a text layout.
    bool MeasureText(int maxWidth, Vector2& textSize);

private:
    void DrawPieces(ControlRenderContext& context, const Color& color);

    Rect pieces[PieceCount];
    u32 verticalMargin = 0;
    u32 horizontalMargin = 0;
};

} // namespace VARO
