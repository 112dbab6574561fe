#include "SkinImages/GuidePicturePainter.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The part pictures' frame is 200 by 200, cut into four quadrants of 100.
constexpr qreal kFrameSide = 200;
constexpr qreal kQuadrantSide = 100;
constexpr qreal kCardRadius = 8;
// Each quadrant holds a tinted slot for one part picture, further from the
// card's edge than from its neighbour so the four read as one grid.
constexpr qreal kSlotOuterInset = 7;
constexpr qreal kSlotInnerInset = 3.5;
constexpr qreal kSlotRadius = 5;

// The preview stands right under the part pictures; its top piece leaves a
// gap so the two read as separate cards.
constexpr qreal kPreviewGap = 6;
// The hairlines that part the title, the two pictures and the hint.
constexpr qreal kRuleInset = 12;

// The step slider's thumb is 30 high and stands at the top of the track.
constexpr qreal kThumbHeight = 30;
constexpr qreal kThumbWidth = 10;
constexpr qreal kGrooveHeight = 5;

void Rule(QPainter& painter, qreal y, qreal width)
{
    painter.fillRect(QRectF(kRuleInset, y, width - 2 * kRuleInset, 1), SkinStyle::BorderLight());
}

// A card whose top or bottom corners are rounded; the other edge runs on
// under the piece that continues it.
void OpenCard(QPainter& painter, const QRectF& card, bool roundTop)
{
    QPainterPath shape;
    const QRectF extended =
        roundTop ? card.adjusted(0, 0, 0, kCardRadius) : card.adjusted(0, -kCardRadius, 0, 0);
    shape.addRoundedRect(extended, kCardRadius, kCardRadius);
    painter.save();
    painter.setClipRect(card, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SkinStyle::Surface());
    painter.drawPath(shape);
    painter.restore();
}

} // namespace

bool GuidePicturePainter::Draws(SkinLook look)
{
    switch (look)
    {
    case SkinLook::GuidePartsTopLeft:
    case SkinLook::GuidePartsTopRight:
    case SkinLook::GuidePartsBottomLeft:
    case SkinLook::GuidePartsBottomRight:
    case SkinLook::GuidePreviewTop:
    case SkinLook::GuidePreviewMiddle:
    case SkinLook::GuidePreviewBottom:
    case SkinLook::GuidePictureBackground:
    case SkinLook::GuideSliderTrack:
        return true;
    default:
        return false;
    }
}

void GuidePicturePainter::Draw(SkinLook look, QSizeF size)
{
    switch (look)
    {
    case SkinLook::GuidePartsTopLeft:
        DrawPartsQuadrant(0, 0);
        return;
    case SkinLook::GuidePartsTopRight:
        DrawPartsQuadrant(1, 0);
        return;
    case SkinLook::GuidePartsBottomLeft:
        DrawPartsQuadrant(0, 1);
        return;
    case SkinLook::GuidePartsBottomRight:
        DrawPartsQuadrant(1, 1);
        return;
    case SkinLook::GuidePreviewTop:
        DrawPreviewTop(size);
        return;
    case SkinLook::GuidePreviewMiddle:
        DrawPreviewMiddle(size);
        return;
    case SkinLook::GuidePreviewBottom:
        DrawPreviewBottom(size);
        return;
    case SkinLook::GuidePictureBackground:
        // The preview stretches it under a whole picture, so it must be one colour.
        painter.fillRect(QRectF(QPointF(0, 0), size), SkinStyle::Surface());
        return;
    case SkinLook::GuideSliderTrack:
        DrawSliderTrack(size);
        return;
    default:
        return;
    }
}

// The whole frame is drawn and each quadrant keeps its own quarter of it, so
// the four meet without a seam.
void GuidePicturePainter::DrawPartsQuadrant(int column, int row)
{
    painter.save();
    painter.translate(-column * kQuadrantSide, -row * kQuadrantSide);
    SkinShapes::Panel(painter, QRectF(0, 0, kFrameSide, kFrameSide), kCardRadius, SkinStyle::Surface(),
                      QColor());
    for (int slotRow = 0; slotRow < 2; ++slotRow)
        for (int slotColumn = 0; slotColumn < 2; ++slotColumn)
        {
            const qreal left = slotColumn == 0 ? kSlotOuterInset : kQuadrantSide + kSlotInnerInset;
            const qreal top = slotRow == 0 ? kSlotOuterInset : kQuadrantSide + kSlotInnerInset;
            const qreal side = kQuadrantSide - kSlotOuterInset - kSlotInnerInset;
            SkinShapes::Panel(painter, QRectF(left, top, side, side), kSlotRadius, SkinStyle::Background(),
                              QColor());
        }
    painter.restore();
}

// The title stands over this piece; the assembly's picture follows under it.
void GuidePicturePainter::DrawPreviewTop(QSizeF size)
{
    OpenCard(painter, QRectF(0, kPreviewGap, size.width(), size.height() - kPreviewGap), true);
    Rule(painter, size.height() - 1, size.width());
}

// Between the assembly's picture and the model's; the hint stands over it.
void GuidePicturePainter::DrawPreviewMiddle(QSizeF size)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), SkinStyle::Surface());
    Rule(painter, 0, size.width());
    Rule(painter, size.height() - 1, size.width());
}

void GuidePicturePainter::DrawPreviewBottom(QSizeF size)
{
    OpenCard(painter, QRectF(QPointF(0, 0), size), false);
}

// The thumb travels from the track's left end to its right end, so the
// groove runs between the thumb's centres at those ends, level with its middle.
void GuidePicturePainter::DrawSliderTrack(QSizeF size)
{
    const qreal middle = (kThumbHeight - 1) / 2;
    const QRectF groove(kThumbWidth / 2 - 2, middle - kGrooveHeight / 2, size.width() - kThumbWidth + 4,
                        kGrooveHeight);
    SkinShapes::Panel(painter, groove, kGrooveHeight / 2, SkinStyle::BorderLight(), SkinStyle::Border());
}
