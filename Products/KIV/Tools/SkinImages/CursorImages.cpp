#include "SkinImages/CursorImages.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace {

constexpr int kResizeSize = 25;
constexpr int kPointerSize = 24;

void DrawOutlined(QPainter& painter, const QPainterPath& path, const QColor& fill)
{
    painter.setPen(QPen(SkinStyle::Surface(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
}

// A double-headed arrow through the picture's centre pixel, drawn falling
// from top-left to bottom-right and turned for the rising one.
void DrawDiagonalResize(QPainter& painter, bool rising)
{
    constexpr qreal reach = 9.0;
    constexpr qreal head = 7.0;
    QPainterPath shaft;
    shaft.moveTo(-reach + 3, -reach + 3);
    shaft.lineTo(reach - 3, reach - 3);
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    QPainterPath arrow = stroker.createStroke(shaft);
    for (const qreal end : {-reach, reach})
    {
        const qreal inward = end < 0 ? head : -head;
        QPainterPath tip;
        tip.moveTo(end, end);
        tip.lineTo(end + inward, end);
        tip.lineTo(end, end + inward);
        tip.closeSubpath();
        arrow = arrow.united(tip);
    }
    QTransform place;
    place.translate(kResizeSize / 2.0, kResizeSize / 2.0);
    if (rising)
        place.rotate(90);
    DrawOutlined(painter, place.map(arrow), SkinStyle::Ink());
}

void DrawBadgeGlyph(QPainter& painter, CursorImages::Badge badge, QPointF centre)
{
    using Badge = CursorImages::Badge;
    const QColor ink = SkinStyle::Ink();
    const QColor accent = SkinStyle::Accent();
    painter.save();
    switch (badge)
    {
    case Badge::Plus:
        SkinShapes::Plus(painter, centre, 5.5, accent, 1.6);
        break;
    case Badge::Link:
        painter.setPen(QPen(accent, 1.3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(centre.x() - 4, centre.y() - 2.5, 4.5, 3), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(centre.x() - 0.5, centre.y() - 0.5, 4.5, 3), 1.5, 1.5);
        break;
    case Badge::ColourDrop:
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(centre, 3.2, 3.2);
        break;
    case Badge::Brick:
    case Badge::ColourBrick:
        painter.setPen(QPen(badge == Badge::Brick ? ink : accent.darker(120), 1.0));
        painter.setBrush(badge == Badge::Brick ? QColor(Qt::transparent) : accent);
        painter.drawRect(QRectF(centre.x() - 3.5, centre.y() - 1.5, 7, 4));
        painter.drawRect(QRectF(centre.x() - 2.5, centre.y() - 3, 1.5, 1.5));
        painter.drawRect(QRectF(centre.x() + 1, centre.y() - 3, 1.5, 1.5));
        break;
    case Badge::Rotate:
        SkinShapes::CircularArrow(painter, centre, 3, 90, 270, accent, 1.3);
        break;
    case Badge::Copy:
        painter.setPen(QPen(accent, 1.1));
        painter.setBrush(SkinStyle::Surface());
        painter.drawRect(QRectF(centre.x() - 3.5, centre.y() - 3.5, 4.5, 4.5));
        painter.drawRect(QRectF(centre.x() - 1, centre.y() - 1, 4.5, 4.5));
        break;
    case Badge::Paint:
        SkinShapes::Drop(painter, centre, 7.5, accent);
        break;
    case Badge::Delete:
        SkinShapes::Cross(painter, centre, 5, SkinStyle::Danger(), 1.6);
        break;
    case Badge::Pipette:
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-3, 3), centre + QPointF(2, -2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(centre + QPointF(2.3, -2.3), 1.8, 1.8);
        break;
    case Badge::Star: {
        QPainterPath star;
        for (int i = 0; i < 10; ++i)
        {
            const qreal radius = i % 2 == 0 ? 4.0 : 1.8;
            const qreal angle = std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const QPointF point = centre + QPointF(std::cos(angle), -std::sin(angle)) * radius;
            i == 0 ? star.moveTo(point) : star.lineTo(point);
        }
        star.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawPath(star);
        break;
    }
    case Badge::AlignOne:
        SkinShapes::CircularArrow(painter, centre, 3, 200, 220, accent, 1.3);
        break;
    case Badge::AlignTwo:
        SkinShapes::CircularArrow(painter, centre, 3, 30, 140, accent, 1.3);
        SkinShapes::CircularArrow(painter, centre, 3, 210, 140, accent, 1.3);
        break;
    case Badge::Hidden: {
        QPainterPath lid;
        lid.moveTo(centre + QPointF(-4, -0.5));
        lid.quadTo(centre + QPointF(0, 3.5), centre + QPointF(4, -0.5));
        painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lid);
        for (int i = -1; i <= 1; ++i)
            painter.drawLine(centre + QPointF(i * 2.2, 1.6), centre + QPointF(i * 2.8, 3.2));
        break;
    }
    case Badge::None:
        break;
    }
    painter.restore();
}

// The pointer's tip sits on the top-left pixel, which is the hot spot.
void DrawPointerWithBadge(QPainter& painter, CursorImages::Badge badge)
{
    QPainterPath pointer = SkinShapes::PointerPath(1.0);
    pointer.translate(0.7, 0.7);
    DrawOutlined(painter, pointer, SkinStyle::Ink());
    if (badge == CursorImages::Badge::None)
        return;
    const QPointF centre(kPointerSize - 6.5, kPointerSize - 6.5);
    SkinShapes::SoftShadow(painter, QRectF(centre.x() - 6, centre.y() - 6, 12, 12), 6, 1.5, QPointF(0, 0.5),
                           60);
    painter.setPen(QPen(SkinStyle::Border(), 1.0));
    painter.setBrush(SkinStyle::Surface());
    painter.drawEllipse(centre, 5.8, 5.8);
    DrawBadgeGlyph(painter, badge, centre);
}

} // namespace

const std::vector<CursorImages::Cursor>& CursorImages::Cursors()
{
    static const std::vector<Cursor> cursors = {
        {"CursorPC_SizeL.png", QPoint(12, 12), true, true, Badge::None},
        {"CursorPC_SizeR.png", QPoint(12, 12), true, false, Badge::None},
        {"CursorMAC_MultipleSlct.png", QPoint(0, 0), false, false, Badge::Plus},
        {"CursorMAC_ConnectSlct.png", QPoint(0, 0), false, false, Badge::Link},
        {"CursorMAC_ColorSlct.png", QPoint(0, 0), false, false, Badge::ColourDrop},
        {"CursorMAC_ShapeSlct.png", QPoint(0, 0), false, false, Badge::Brick},
        {"CursorMAC_ColorShapeSlct.png", QPoint(0, 0), false, false, Badge::ColourBrick},
        {"CursorMAC_Rotate.png", QPoint(0, 0), false, false, Badge::Rotate},
        {"CursorMAC_Copy.png", QPoint(0, 0), false, false, Badge::Copy},
        {"CursorMAC_Paint.png", QPoint(0, 0), false, false, Badge::Paint},
        {"CursorMAC_Delete.png", QPoint(0, 0), false, false, Badge::Delete},
        {"CursorMAC_ColorPicker.png", QPoint(0, 0), false, false, Badge::Pipette},
        {"CursorMAC_Deco.png", QPoint(0, 0), false, false, Badge::Star},
        {"CursorMAC_H-Align1.png", QPoint(0, 0), false, false, Badge::AlignOne},
        {"CursorMAC_H-Align2.png", QPoint(0, 0), false, false, Badge::AlignTwo},
        {"CursorMAC_Hide.png", QPoint(0, 0), false, false, Badge::Hidden},
    };
    return cursors;
}

QImage CursorImages::Draw(const Cursor& cursor)
{
    const int size = cursor.diagonalResize ? kResizeSize : kPointerSize;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cursor.diagonalResize)
        DrawDiagonalResize(painter, cursor.rising);
    else
        DrawPointerWithBadge(painter, cursor.badge);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
