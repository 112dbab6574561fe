/*
 * Paints four finished pictures with QPainter and returns each as a QImage in ARGB32. Painting
 * happens in a premultiplied image, and the painter is ended before the result is converted. Two
 * of the pictures share a small isometric projection: brick corners given in stud units become
 * pixels through one origin and one scale, and the faces are filled as flat polygons. Nothing
 * sorts by depth, so whatever is drawn later covers what lies beneath it.
 */
#include "SkinImages/StandalonePictures.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QImage TransparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so this fill is what makes the untouched parts
    // transparent.
    image.fill(Qt::transparent);
    return image;
}

// An isometric view: x runs right and down, y left and down, z up.
class IsometricBrick
{
public:
    IsometricBrick(QPointF viewOrigin, qreal studSize) : origin(viewOrigin), unit(studSize) {}

    QPointF Project(qreal x, qreal y, qreal z) const
    {
        // One step along x moves 0.866 right and 0.5 down, the cosine and sine of 30 degrees; a
        // step up in z moves a full unit. With origin (321, 239) and unit 30, the point (4, 2, 0)
        // lands at about (373, 329).
        return origin + QPointF((x - y) * 0.866 * unit, (x + y) * 0.5 * unit - z * unit);
    }

    // A brick of `columns` by `rows` studs standing on height `base`.
    void Draw(QPainter& painter, qreal x0, qreal y0, qreal base, int columns, int rows,
              const QColor& colour) const
    {
        // A brick is 1.2 units tall, so one stacked on a brick at base 0 needs base 1.2. Only the
        // three faces turned to the viewer are drawn, each in its own shade.
        const qreal top = base + 1.2;
        const qreal x1 = x0 + columns;
        const qreal y1 = y0 + rows;
        const QPen edge(colour.darker(135), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(edge);
        Face(painter,
             {Project(x0, y1, base), Project(x1, y1, base), Project(x1, y1, top), Project(x0, y1, top)},
             colour);
        Face(painter,
             {Project(x1, y0, base), Project(x1, y1, base), Project(x1, y1, top), Project(x1, y0, top)},
             colour.darker(118));
        Face(painter,
             {Project(x0, y0, top), Project(x1, y0, top), Project(x1, y1, top), Project(x0, y1, top)},
             colour.lighter(112));
        // Studs come last, in growing row and column, which is towards the viewer, so a nearer
        // stud covers a farther one.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                Stud(painter, x0 + column + 0.5, y0 + row + 0.5, top, colour);
    }

private:
    static void Face(QPainter& painter, std::initializer_list<QPointF> corners, const QColor& colour)
    {
        QPolygonF polygon(corners);
        painter.setBrush(colour);
        painter.drawPolygon(polygon);
    }

    void Stud(QPainter& painter, qreal x, qreal y, qreal z, const QColor& colour) const
    {
        const qreal radius = 0.3 * unit;
        const QPointF bottom = Project(x, y, z);
        const QPointF raised = Project(x, y, z + 0.22);
        // Half axes of the ellipse that Project makes of a flat circle: 0.866 and 0.5 times the
        // square root of 2. With unit 30 the radius is 9 and the half axes are about 11.0 and 6.4.
        const QSizeF ellipse(radius * 1.2247, radius * 0.7071);
        QPainterPath side;
        side.moveTo(bottom + QPointF(-ellipse.width(), 0));
        // Qt counts arc angles counter-clockwise from three o'clock, so this arc follows the
        // lower, nearer half to the right end; the second one returns over the upper half of the
        // raised rim.
        side.arcTo(QRectF(bottom - QPointF(ellipse.width(), ellipse.height()), ellipse * 2), 180, 180);
        side.lineTo(raised + QPointF(ellipse.width(), 0));
        side.arcTo(QRectF(raised - QPointF(ellipse.width(), ellipse.height()), ellipse * 2), 0, 180);
        side.closeSubpath();
        painter.setBrush(colour.darker(110));
        painter.drawPath(side);
        painter.setBrush(colour.lighter(118));
        painter.drawEllipse(raised, ellipse.width(), ellipse.height());
    }

    QPointF origin;
    qreal unit;
};

void DrawKeycap(QPainter& painter, const QRectF& key, SkinShapes::Direction direction)
{
    SkinShapes::SoftShadow(painter, key, 3, 2, QPointF(0, 1), 60);
    SkinShapes::Panel(painter, key, 3, SkinStyle::Surface(), SkinStyle::Border());
    painter.fillRect(QRectF(key.left() + 2, key.bottom() - 2, key.width() - 4, 1), SkinStyle::BorderLight());
    SkinShapes::Triangle(painter, key.center() - QPointF(0, 0.5), 6, direction, SkinStyle::Ink());
}

} // namespace

QImage StandalonePictures::StartScreen()
{
    QImage image = TransparentImage(648, 488);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(0, 0, image.width(), image.height());
    QLinearGradient background(card.topLeft(), card.bottomLeft());
    background.setColorAt(0, QColor(251, 252, 253));
    background.setColorAt(1, QColor(234, 239, 245));
    painter.setPen(QPen(SkinStyle::BorderLight(), 1.0));
    painter.setBrush(background);
    // Moved in by half a pixel so that the one-pixel outline lies inside the image instead of
    // being cut at its edge.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    painter.setPen(SkinStyle::Ink());
    painter.setFont(SkinStyle::UiFont(34, QFont::DemiBold));
    painter.drawText(QRectF(0, 26, image.width(), 48), Qt::AlignCenter, QStringLiteral("Kivmaker"));
    painter.fillRect(QRectF(image.width() / 2.0 - 22, 80, 44, 3), SkinStyle::Accent());

    // Soft ground shadow, then the bricks from back to front.
    QRadialGradient ground(QPointF(324, 318), 150);
    QColor shade = SkinStyle::Shadow();
    shade.setAlpha(40);
    ground.setColorAt(0, shade);
    shade.setAlpha(0);
    ground.setColorAt(1, shade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.save();
    painter.translate(324, 318);
    painter.scale(1.0, 0.32);
    painter.drawEllipse(QPointF(0, 0), 150, 150);
    painter.restore();

    // From this origin the rightmost corner of the stack falls at x 321 + 4 * 0.866 * 30, about
    // 425, and the lowest at y 239 + 102 = 341, clear of the texts from x 450 and the bar at y
    // 380.
    const IsometricBrick view(QPointF(321, 239), 30);
    view.Draw(painter, 0, 0, 0, 4, 2, QColor(206, 213, 222));
    view.Draw(painter, 0.5, 2.3, 0, 2, 2, SkinStyle::Accent().lighter(150));
    view.Draw(painter, 1, 0, 1.2, 2, 2, SkinStyle::Accent());
    view.Draw(painter, 3, 0, 1.2, 1, 2, QColor(240, 243, 246));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage StandalonePictures::SafeTile()
{
    // The size must stay a multiple of the 16-pixel line step, or the hatch would no longer meet
    // itself where two tiles touch.
    constexpr int kSize = 128;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(238, 241, 244));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(226, 230, 235), 5.0));
    // Lines one period apart beyond both edges, so the tile repeats seamlessly too.
    for (int offset = -kSize; offset <= kSize; offset += 16)
        painter.drawLine(QPointF(offset, kSize), QPointF(offset + kSize, 0));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage StandalonePictures::ModelCaching()
{
    QImage image = TransparentImage(128, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Loading: a ring of dots fading round the circle.
    const QPointF centre(32, 32);
    for (int i = 0; i < 8; ++i)
    {
        const qreal angle = i * 3.14159265358979 / 4;
        QColor dot = SkinStyle::Accent();
        // Opacity climbs from 0.25 at i = 0 to 1.0 at i = 7. Since y points down, the minus before
        // the sine lays the dots out counter-clockwise.
        dot.setAlphaF(0.25 + 0.75 * i / 7.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(centre + QPointF(std::cos(angle), -std::sin(angle)) * 16, 3.6, 3.6);
    }

    // Failed: a grey brick with a warning mark.
    const IsometricBrick view(QPointF(96, 21), 10);
    view.Draw(painter, 0, 0, 0, 2, 2, QColor(206, 213, 222));
    const QRectF badge(101, 34, 18, 18);
    SkinShapes::Panel(painter, badge, 9, SkinStyle::Danger(), SkinStyle::Surface());
    SkinShapes::Exclamation(painter, badge.center(), 10, SkinStyle::Surface());
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage StandalonePictures::ReorientationKeys()
{
    QImage image = TransparentImage(96, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    using Direction = SkinShapes::Direction;
    // Columns are 20 apart and rows 19, which leaves gaps of 2 and 3 between the caps. No key
    // starts left of x 32 or above y 24, leaving that corner to the hand.
    const QSizeF key(18, 16);
    DrawKeycap(painter, QRectF(QPointF(52, 24), key), Direction::Up);
    DrawKeycap(painter, QRectF(QPointF(32, 43), key), Direction::Left);
    DrawKeycap(painter, QRectF(QPointF(52, 43), key), Direction::Down);
    DrawKeycap(painter, QRectF(QPointF(72, 43), key), Direction::Right);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
