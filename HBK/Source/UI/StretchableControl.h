#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "UI/RenderControl.h"

namespace VARO {

// A resizable frame built from nine pieces of one texture: the corners keep
// their size, the edges stretch along one axis and the centre along both,
// all through anchors.
class StretchableControl : public RenderControl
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

    explicit StretchableControl(ControlManager* owner) : RenderControl(owner) {}

    // Makes the pieces, each from its rectangle of the texture (in texels, in
    // the order of Piece); the caller creates the control itself as usual.
    virtual bool Create(Texture* texture, const Rect pieceRects[PieceCount]);

    RenderControl* GetPiece(int piece) const;

private:
    void AnchorPieces();

    RefPointer<RenderControl> pieces[PieceCount];
};

} // namespace VARO
