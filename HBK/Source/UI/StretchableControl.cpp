/*
 * Builds a frame from nine child controls and leaves the resizing to their anchors. Create makes
 * each child, gives it its part of the texture and finally calls AnchorPieces, which reads the
 * children's sizes. After that no code here runs on a resize, because the anchors tie each piece
 * to the parent's edges.
 */
#include "UI/StretchableControl.h"

namespace VARO {

namespace {

// One edge on the parent: own point `ownFraction` lies at the parent's
// `parentFraction` shifted by `shift`.
Control::AnchorEdge ParentEdge(float ownFraction, float parentFraction, float shift)
{
    Control::AnchorEdge edge;
    edge.Set(ownFraction, 0.0f, parentFraction, shift, 0.0f, nullptr, true);
    return edge;
}

} // namespace

bool StretchableControl::Create(Texture* texture, const Rect pieceRects[PieceCount])
{
    if (!RenderControl::OnCreate())
        return false;
    for (int index = 0; index < PieceCount; ++index)
    {
        RefPointer<RenderControl> piece = Make<RenderControl>(GetManager());
        pieces[index] = piece;
        // The piece is already stored when a step fails, so a false result can leave the array
        // partly filled and the pieces not anchored.
        if (!piece->OnCreate())
            return false;
        if (!piece->Control::Create(this, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(), 0, true))
            return false;
        piece->SetImage(texture, &pieceRects[index]);
    }
    // The pieces start from an empty rectangle, so their images must be set before their sizes are
    // read here.
    AnchorPieces();
    return true;
}

RenderControl* StretchableControl::GetPiece(int piece) const
{
    // An index outside the nine pieces gives null, as does a piece that has not been made yet.
    return piece >= 0 && piece < PieceCount ? pieces[piece].Get() : nullptr;
}

// Corners get one edge per axis and so keep their size, while a second edge makes a piece stretch.
// The shifts are numbers taken from the sizes at this moment; they do not follow a later change of
// a piece's size.
void StretchableControl::AnchorPieces()
{
    auto width = [this](int piece) { return pieces[piece]->GetSize().x; };
    auto height = [this](int piece) { return pieces[piece]->GetSize().y; };
    const AnchorEdge nearSide = ParentEdge(0.0f, 0.0f, 0.0f);
    const AnchorEdge farSide = ParentEdge(1.0f, 1.0f, 0.0f);

    pieces[TopLeft]->SetAnchors(&nearSide, nullptr, &nearSide, nullptr);
    pieces[TopRight]->SetAnchors(&farSide, nullptr, &nearSide, nullptr);
    pieces[BottomLeft]->SetAnchors(&nearSide, nullptr, &farSide, nullptr);
    pieces[BottomRight]->SetAnchors(&farSide, nullptr, &farSide, nullptr);

    // With a top-left corner 12 wide and a top-right one 8 wide, a parent 200 wide gives a top
    // edge from 12 to 192.
    const AnchorEdge topFrom = ParentEdge(0.0f, 0.0f, width(TopLeft));
    const AnchorEdge topTo = ParentEdge(1.0f, 1.0f, -width(TopRight));
    pieces[Top]->SetAnchors(&topFrom, &topTo, &nearSide, nullptr);
    const AnchorEdge bottomFrom = ParentEdge(0.0f, 0.0f, width(BottomLeft));
    const AnchorEdge bottomTo = ParentEdge(1.0f, 1.0f, -width(BottomRight));
    pieces[Bottom]->SetAnchors(&bottomFrom, &bottomTo, &farSide, nullptr);

    const AnchorEdge leftFrom = ParentEdge(0.0f, 0.0f, height(TopLeft));
    const AnchorEdge leftTo = ParentEdge(1.0f, 1.0f, -height(BottomLeft));
    pieces[Left]->SetAnchors(&nearSide, nullptr, &leftFrom, &leftTo);
    const AnchorEdge rightFrom = ParentEdge(0.0f, 0.0f, height(TopRight));
    const AnchorEdge rightTo = ParentEdge(1.0f, 1.0f, -height(BottomRight));
    pieces[Right]->SetAnchors(&farSide, nullptr, &rightFrom, &rightTo);

    // The centre is bounded by the edge pieces, and each is read only along the axis in which its
    // own anchors do not stretch it.
    const AnchorEdge centreLeft = ParentEdge(0.0f, 0.0f, width(Left));
    const AnchorEdge centreRight = ParentEdge(1.0f, 1.0f, -width(Right));
    const AnchorEdge centreTop = ParentEdge(0.0f, 0.0f, height(Top));
    const AnchorEdge centreBottom = ParentEdge(1.0f, 1.0f, -height(Bottom));
    pieces[Centre]->SetAnchors(&centreLeft, &centreRight, &centreTop, &centreBottom);
}

} // namespace VARO
