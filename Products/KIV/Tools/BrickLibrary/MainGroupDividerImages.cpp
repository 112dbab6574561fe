/*
 * Draws, for the picture of each main group, a sheet of four cells that show the same part in four
 * states, and stores it as a PNG named after the group's id. Write walks the group table, Draw
 * lays out the cells, DrawCell paints the card and DrawPart puts the part on it. Isometric parts
 * go through CentredIso and an IsoPainter and are measured in stud pitches; the others are painted
 * flat, in pixels about a centre. Nothing tests depth, so later painting covers earlier painting
 * and the order of the calls decides what is seen.
 */
#include "BrickLibrary/MainGroupDividerImages.h"

#include "Base/String.h"
#include "SkinImages/SkinStyle.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace VARO {

namespace {

using Picture = MainGroupTable::Picture;

constexpr qreal PiOfMainGroupDividerImages = std::numbers::pi;

// A state's place on the sheet comes from the array in Draw, not from the order here.
enum class CellState
{
    Up,
    Over,
    Down,
    Disabled
};

// The colours of one cell: its card and the three lit faces of the part drawn on it.
struct CellColours
{
    // Also fills the axle hole of the wheel and the holes of the beam, so that the card seems to
    // show through them.
    QColor card;
    QColor cardBorder;
    QColor top;
    QColor side;
    QColor front;
    QColor line;
};

CellColours ColoursFor(CellState state)
{
    const QColor accent = SkinStyle::Accent();
    switch (state)
    {
    case CellState::Over:
        return {SkinStyle::AccentTint(), accent,
                accent.lighter(135),     accent,
                SkinStyle::AccentDark(), SkinStyle::AccentDark().darker(120)};
    case CellState::Down:
        return {SkinStyle::AccentPressed(),
                SkinStyle::AccentDark(),
                accent.lighter(120),
                accent.darker(110),
                SkinStyle::AccentDark().darker(110),
                SkinStyle::AccentDark().darker(130)};
    case CellState::Disabled:
        return {SkinStyle::DisabledFill(), SkinStyle::BorderLight(), QColor(226, 229, 234),
                SkinStyle::DisabledInk(),  QColor(168, 175, 185),    QColor(150, 157, 167)};
    case CellState::Up:
        // Up shares the return below the switch, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return {SkinStyle::Surface(),    SkinStyle::BorderLight(),           accent.lighter(140), accent,
            SkinStyle::AccentDark(), SkinStyle::AccentDark().darker(125)};
}

// How far a drawn part reaches along x, y and z, in stud pitches.
struct Vector3Extent
{
    qreal x;
    qreal y;
    qreal z;
};

// Draws parts in an isometric view: x runs down to the right, z down to the left, y up;
// one unit is one stud pitch.
class IsoPainter
{
public:
    IsoPainter(QPainter& target, const CellColours& cellColours, QPointF origin, qreal unit)
        : painter(target), colours(cellColours), centre(origin), scale(unit)
    {
    }

    // Screen y grows downward, so height is subtracted. With a scale of 10, one step along x lands
    // 8.66 right and 5 down, one step along z 8.66 left and 5 down, and one step along y 10 up.
    QPointF At(qreal x, qreal y, qreal z) const
    {
        const qreal c = std::cos(PiOfMainGroupDividerImages / 6.0);
        return centre + QPointF((x - z) * c * scale, ((x + z) * 0.5 - y) * scale);
    }

    void Face(const QPolygonF& polygon, const QColor& fill)
    {
        painter.setPen(QPen(colours.line, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(fill);
        painter.drawPolygon(polygon);
    }

    // A box from the origin corner to (w, h, d): its top and the two faces toward the viewer.
    void Box(qreal x, qreal y, qreal z, qreal w, qreal h, qreal d)
    {
        // w, h and d are sizes added to the corner (x, y, z), not end coordinates. The other three
        // faces point away from the viewer and are left out.
        Face(QPolygonF({At(x, y + h, z), At(x + w, y + h, z), At(x + w, y + h, z + d), At(x, y + h, z + d)}),
             colours.top);
        Face(QPolygonF({At(x + w, y, z), At(x + w, y, z + d), At(x + w, y + h, z + d), At(x + w, y + h, z)}),
             colours.side);
        Face(QPolygonF({At(x, y, z + d), At(x + w, y, z + d), At(x + w, y + h, z + d), At(x, y + h, z + d)}),
             colours.front);
    }

    // An upright cylinder standing on (x, y, z) with its axis along y.
    void Cylinder(qreal x, qreal y, qreal z, qreal radius, qreal height, const QColor& topFill)
    {
        const QPointF bottom = At(x, y, z);
        const QPointF top = At(x, y + height, z);
        // A level circle projects to an ellipse whose half axes are 1.22 and 0.71 times the
        // radius. A stud of radius 0.3 at scale 6.6 gets about 2.4 by 1.4 pixels.
        const qreal rx = radius * std::sqrt(2.0) * std::cos(PiOfMainGroupDividerImages / 6.0) * scale;
        const qreal ry = radius * std::sqrt(2.0) * 0.5 * scale;
        QPainterPath body;
        body.moveTo(bottom + QPointF(-rx, 0));
        // Qt counts angles counter-clockwise from the right, so this arc runs from the left end
        // along the near, lower rim to the right end. The second arc returns along the far rim of
        // the top, which the ellipse drawn last then covers.
        body.arcTo(QRectF(bottom.x() - rx, bottom.y() - ry, 2 * rx, 2 * ry), 180, 180);
        body.lineTo(top + QPointF(rx, 0));
        body.arcTo(QRectF(top.x() - rx, top.y() - ry, 2 * rx, 2 * ry), 0, 180);
        body.closeSubpath();
        painter.setPen(QPen(colours.line, 0.9));
        QLinearGradient shade(bottom + QPointF(-rx, 0), bottom + QPointF(rx, 0));
        shade.setColorAt(0.0, colours.side);
        shade.setColorAt(1.0, colours.front);
        painter.setBrush(shade);
        painter.drawPath(body);
        painter.setBrush(topFill);
        painter.drawEllipse(QRectF(top.x() - rx, top.y() - ry, 2 * rx, 2 * ry));
    }

    void Stud(qreal x, qreal y, qreal z) { Cylinder(x, y, z, 0.3, 0.2, colours.top.lighter(108)); }

    // Studs on top of a box, back to front.
    void Studs(qreal y, int across, int along)
    {
        // Each point holds x and z, its y() being the part's z. The studs stand in the middles of
        // unit squares counted from x = z = 0, so the box below them must have its corner there.
        std::vector<QPointF> studs;
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < along; ++j)
                studs.emplace_back(i + 0.5, j + 0.5);
        // A larger x + z lies lower on the screen and nearer to the viewer: on a 2 by 4 brick the
        // stud at (0.5, 0.5) comes first and the one at (1.5, 3.5) last. Studs with equal sums
        // stand at least 1.73 units apart sideways and are only 0.73 wide, so their order does not
        // matter.
        std::sort(studs.begin(), studs.end(),
                  [](const QPointF& a, const QPointF& b) { return a.x() + a.y() < b.x() + b.y(); });
        for (const QPointF& stud : studs)
            Stud(stud.x(), y, stud.y());
    }

    QPainter& painter;
    // Held by reference like the painter, so both must outlive this object; DrawCell keeps the
    // colours until its part is drawn.
    const CellColours& colours;
    QPointF centre;
    qreal scale;
};

void DrawBrick(IsoPainter& iso)
{
    iso.Box(0, 0, 0, 2, 1.2, 4);
    iso.Studs(1.2, 2, 4);
}

void DrawPlate(IsoPainter& iso)
{
    iso.Box(0, 0, 0, 3, 0.4, 4);
    iso.Studs(0.4, 3, 4);
}

void DrawTile(IsoPainter& iso)
{
    iso.Box(0, 0, 0, 3, 0.4, 3);
    // The groove round its foot.
    iso.painter.setPen(QPen(iso.colours.line, 0.8));
    // The two lines run at height 0.1 along the faces at x = 3 and z = 3, the ones Box shows.
    iso.painter.drawLine(iso.At(3, 0.1, 0), iso.At(3, 0.1, 3));
    iso.painter.drawLine(iso.At(0, 0.1, 3), iso.At(3, 0.1, 3));
}

void DrawSlope(IsoPainter& iso)
{
    // The roof falls from h at z = 1 to foot at z = 3, which leaves a low upright face at the
    // front. The side is therefore one five-cornered polygon, and the flat strip, one unit deep,
    // has room for a single row of studs.
    const qreal w = 2;
    const qreal h = 1.4;
    const qreal foot = 0.3;
    // Flat top strip at the back, then the slope down to the front.
    iso.Face(QPolygonF({iso.At(0, h, 0), iso.At(w, h, 0), iso.At(w, h, 1), iso.At(0, h, 1)}),
             iso.colours.top);
    iso.Face(
        QPolygonF({iso.At(w, 0, 0), iso.At(w, 0, 3), iso.At(w, foot, 3), iso.At(w, h, 1), iso.At(w, h, 0)}),
        iso.colours.side);
    iso.Face(QPolygonF({iso.At(0, h, 1), iso.At(w, h, 1), iso.At(w, foot, 3), iso.At(0, foot, 3)}),
             iso.colours.top.darker(108));
    iso.Face(QPolygonF({iso.At(0, 0, 3), iso.At(w, 0, 3), iso.At(w, foot, 3), iso.At(0, foot, 3)}),
             iso.colours.front);
    iso.Studs(h, 2, 1);
}

void DrawRound(IsoPainter& iso)
{
    // Radius 1 about (1, 1) fills the 2 by 2 square that DrawPart gives as the extent. The narrow
    // cylinder stands on the top at 1.4 and must be drawn second.
    iso.Cylinder(1, 0, 1, 1, 1.4, iso.colours.top);
    iso.Cylinder(1, 1.4, 1, 0.45, 0.25, iso.colours.top.lighter(108));
}

void DrawHinge(IsoPainter& iso)
{
    // A plate with a ball on a neck, and a socket plate waiting beside it.
    iso.Box(0, 0, 0.5, 2, 0.4, 1);
    iso.Studs(0.4, 1, 0);
    iso.Stud(0.5, 0.4, 1);
    // The neck starts at x = 2, where the plate ends. Plate, neck and ball are drawn in the order
    // of growing x, so each nearer piece covers the one behind it.
    iso.Box(2, 0.15, 0.75, 0.9, 0.5, 0.5);
    const QPointF ball = iso.At(3.4, 0.4, 1);
    // A ball looks round from every side, so it is drawn as a plain circle in pixels and only its
    // radius needs the scale: 0.62 * 9.0 gives 5.58.
    const qreal radius = 0.62 * iso.scale;
    QRadialGradient shine(ball + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.3);
    shine.setColorAt(0.0, iso.colours.top.lighter(115));
    shine.setColorAt(1.0, iso.colours.front);
    iso.painter.setPen(QPen(iso.colours.line, 0.9));
    iso.painter.setBrush(shine);
    iso.painter.drawEllipse(ball, radius, radius);
}

// The discs share one centre and shrink from 18 to 11 to 4.5, so each must be drawn after the
// larger one.
void DrawWheel(QPainter& painter, const CellColours& colours, QPointF centre)
{
    painter.setPen(QPen(colours.line, 1.0));
    painter.setBrush(colours.front);
    painter.drawEllipse(centre, 18, 18);
    // Tread blocks round the tyre.
    painter.setPen(QPen(colours.side, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Sixteen strokes, 22.5 degrees apart. Their round caps add 1.1 at both ends, so they reach
    // from 13.4 to 17.6 and stay between the rim at 11 and the tyre's edge at 18.
    for (int i = 0; i < 16; ++i)
    {
        const qreal angle = i * PiOfMainGroupDividerImages / 8.0;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * 14.5, centre + direction * 16.5);
    }
    painter.setPen(QPen(colours.line, 0.9));
    painter.setBrush(colours.top);
    painter.drawEllipse(centre, 11, 11);
    painter.setBrush(colours.side);
    painter.drawEllipse(centre, 4.5, 4.5);
    // The cross-shaped axle hole.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.card);
    painter.drawRect(QRectF(centre.x() - 3, centre.y() - 0.9, 6, 1.8));
    painter.drawRect(QRectF(centre.x() - 0.9, centre.y() - 3, 1.8, 6));
}

void DrawBeamAndPin(QPainter& painter, const CellColours& colours, QPointF centre)
{
    // A beam of four holes, turned a little, with a pin below it.
    painter.save();
    // Moving before turning makes the beam turn about its own middle; the negative angle lifts its
    // right end.
    painter.translate(centre + QPointF(0, -5));
    painter.rotate(-18);
    painter.setPen(QPen(colours.line, 1.0));
    painter.setBrush(colours.side);
    painter.drawRoundedRect(QRectF(-22, -6.5, 44, 13), 6.5, 6.5);
    for (int i = 0; i < 4; ++i)
    {
        // The holes lie at -16.5, -5.5, 5.5 and 16.5, which leaves 5.5 from the outer ones to the
        // ends of the 44 wide beam.
        const QPointF hole(-16.5 + 11 * i, 0);
        painter.setBrush(colours.front);
        painter.drawEllipse(hole, 4, 4);
        painter.setBrush(colours.card);
        painter.drawEllipse(hole, 2.6, 2.6);
    }
    // Undoes the beam's move and turn, so that the pin's offset counts from the cell's centre
    // again.
    painter.restore();
    painter.save();
    painter.translate(centre + QPointF(2, 14));
    painter.rotate(-18);
    painter.setPen(QPen(colours.line, 0.9));
    painter.setBrush(colours.top);
    painter.drawRoundedRect(QRectF(-14, -3, 28, 6), 2, 2);
    painter.setBrush(colours.side);
    painter.drawRect(QRectF(-1.5, -4, 3, 8));
    painter.restore();
}

void DrawFigure(QPainter& painter, const CellColours& colours, QPointF centre)
{
    painter.setPen(QPen(colours.line, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal x = centre.x();
    // The figure is 42 high, so starting 22 above the centre makes it end 20 below. All heights
    // that follow count down from this top edge.
    const qreal y = centre.y() - 22;
    // Head with its stud.
    painter.setBrush(colours.top);
    painter.drawRoundedRect(QRectF(x - 2.5, y, 5, 2.5), 0.8, 0.8);
    painter.drawRoundedRect(QRectF(x - 5.5, y + 2, 11, 9.5), 3, 3);
    // Torso, wider at the hips.
    painter.setBrush(colours.side);
    painter.drawPolygon(QPolygonF({QPointF(x - 6, y + 12.5), QPointF(x + 6, y + 12.5), QPointF(x + 9, y + 26),
                                   QPointF(x - 9, y + 26)}));
    // Arms and hands.
    painter.drawPolygon(QPolygonF({QPointF(x - 6.5, y + 13), QPointF(x - 9.5, y + 14),
                                   QPointF(x - 12.5, y + 23), QPointF(x - 9.5, y + 24)}));
    painter.drawPolygon(QPolygonF({QPointF(x + 6.5, y + 13), QPointF(x + 9.5, y + 14),
                                   QPointF(x + 12.5, y + 23), QPointF(x + 9.5, y + 24)}));
    painter.setBrush(colours.top);
    painter.drawEllipse(QPointF(x - 11.5, y + 26), 2.2, 2.2);
    painter.drawEllipse(QPointF(x + 11.5, y + 26), 2.2, 2.2);
    // Hips and legs.
    painter.setBrush(colours.front);
    painter.drawRect(QRectF(x - 9, y + 26, 18, 3));
    // Each leg is 8.5 wide under hips of 18, which leaves a gap of 1 between them.
    painter.drawRect(QRectF(x - 9, y + 29, 8.5, 13));
    painter.drawRect(QRectF(x + 0.5, y + 29, 8.5, 13));
}

void DrawSpecial(QPainter& painter, const CellColours& colours, QPointF centre)
{
    // The play ball.
    const qreal radius = 16;
    QRadialGradient shine(centre + QPointF(-5, -6), radius * 1.4);
    shine.setColorAt(0.0, colours.top.lighter(112));
    shine.setColorAt(0.6, colours.side);
    shine.setColorAt(1.0, colours.front);
    painter.setPen(QPen(colours.line, 1.0));
    painter.setBrush(shine);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(colours.top.lighter(110), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree: the glint starts at 100 degrees and spans 60, in the
    // upper left where the gradient is brightest.
    painter.drawArc(QRectF(centre.x() - 11, centre.y() - 11, 22, 22), 100 * 16, 60 * 16);
}

void DrawBaseplate(IsoPainter& iso)
{
    iso.Box(0, 0, 0, 5, 0.2, 5);
    iso.Studs(0.2, 5, 5);
}

// An isometric painter whose view of the box (0, 0, 0) to extent is centred on centre.
IsoPainter CentredIso(QPainter& painter, const CellColours& colours, QPointF centre, qreal unit,
                      const Vector3Extent& extent)
{
    // The probe projects from (0, 0), so the middle of its bounds is the offset to take off the
    // centre. A brick of 2 by 1.4 by 4 at unit 6.6 reaches from about -22.9 to 11.4 across and
    // from -9.2 to 19.8 down, so its origin goes about 6 right of the centre and 5 above it.
    IsoPainter probe(painter, colours, QPointF(), unit);
    QRectF bounds;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of corner choose the far end along x, y and z.
        const QPointF p =
            probe.At(corner & 1 ? extent.x : 0, corner & 2 ? extent.y : 0, corner & 4 ? extent.z : 0);
        // QSizeF() is the invalid size -1 by -1, not zero. A rectangle of size 0 by 0 would count
        // as null, and united() would ignore it.
        bounds = corner == 0 ? QRectF(p, QSizeF()) : bounds.united(QRectF(p, QSizeF()));
    }
    return IsoPainter(painter, colours, centre - bounds.center(), unit);
}

// Where the part stands in a cell: a little up and left of the middle, so that the
// divider's mark in the lower right corner covers little of it.
void DrawPart(QPainter& painter, Picture picture, const CellColours& colours)
{
    const QPointF centre(30, 29);
    switch (picture)
    {
    case Picture::Brick: {
        // The extent includes the studs: 1.2 for the body and 0.2 above it. It must follow the
        // sizes in the drawing function, or the part moves off centre. The number before it is the
        // pixels per stud pitch, smaller for wide parts such as the baseplate.
        IsoPainter iso = CentredIso(painter, colours, centre, 6.6, {2, 1.4, 4});
        DrawBrick(iso);
        return;
    }
    case Picture::Plate: {
        IsoPainter iso = CentredIso(painter, colours, centre, 6.4, {3, 0.6, 4});
        DrawPlate(iso);
        return;
    }
    case Picture::Tile: {
        IsoPainter iso = CentredIso(painter, colours, centre, 7.8, {3, 0.4, 3});
        DrawTile(iso);
        return;
    }
    case Picture::Slope: {
        IsoPainter iso = CentredIso(painter, colours, centre, 8.0, {2, 1.6, 3});
        DrawSlope(iso);
        return;
    }
    case Picture::Round: {
        IsoPainter iso = CentredIso(painter, colours, centre, 10.5, {2, 1.65, 2});
        DrawRound(iso);
        return;
    }
    case Picture::Hinge: {
        IsoPainter iso = CentredIso(painter, colours, centre, 9.0, {4.0, 0.9, 2});
        DrawHinge(iso);
        return;
    }
    case Picture::Wheel:
        DrawWheel(painter, colours, centre);
        return;
    case Picture::BeamAndPin:
        DrawBeamAndPin(painter, colours, centre);
        return;
    case Picture::Figure:
        DrawFigure(painter, colours, centre);
        return;
    case Picture::Special:
        DrawSpecial(painter, colours, centre);
        return;
    case Picture::Baseplate: {
        IsoPainter iso = CentredIso(painter, colours, centre, 5.0, {5, 0.4, 5});
        DrawBaseplate(iso);
        return;
    }
    }
}

void DrawCell(QPainter& painter, Picture picture, CellState state)
{
    const CellColours colours = ColoursFor(state);
    // The half pixels let the border, one pixel wide, fill whole pixels: its left edge covers 2 to
    // 3.
    const QRectF card(2.5, 2.5, 59, 59);
    // Only raised cards cast a shadow, drawn first and one pixel lower so that just its bottom
    // edge shows.
    if (state == CellState::Up || state == CellState::Over)
    {
        QColor shade = SkinStyle::Shadow();
        shade.setAlpha(26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(card.translated(0, 1), 6, 6);
    }
    painter.setPen(QPen(colours.cardBorder, 1.0));
    painter.setBrush(colours.card);
    painter.drawRoundedRect(card, 6, 6);
    painter.save();
    // A pressed card shows its part pushed in by a pixel.
    if (state == CellState::Down)
        painter.translate(0.5, 1);
    DrawPart(painter, picture, colours);
    painter.restore();
}

bool WritePNGMainGroupDividerImages(Directory* folder, u32 group, const QImage& image)
{
    // Encoding into memory first means that a failed encoding never opens the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    String name;
    name.Append(group);
    name += ".png";
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    u64 done = 0;
    // A file that did not open ends the test before Write is called, and a write that stores fewer
    // bytes than the image has counts as a failure.
    return file && file->Write(static_cast<u64>(bytes.size()), bytes.constData(), &done) &&
           done == static_cast<u64>(bytes.size());
}

} // namespace

QImage MainGroupDividerImages::Draw(Picture picture)
{
    QImage sheet(SheetSize, SheetSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the area round the cards is never painted, so it
    // must be cleared here.
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const CellState states[] = {CellState::Up, CellState::Over, CellState::Down, CellState::Disabled};
    for (int i = 0; i < 4; ++i)
    {
        painter.save();
        // The column is i % 2 and the row i / 2: Up and Over fill the upper row, Down and Disabled
        // the lower one. The save and restore keep these offsets from adding up.
        painter.translate((i % 2) * CellSize, (i / 2) * CellSize);
        DrawCell(painter, picture, states[i]);
        painter.restore();
    }
    return sheet;
}

// Stops at the first group that fails; images stored before it stay in the folder. dividers must
// not be null.
bool MainGroupDividerImages::Write(Directory* dividers)
{
    for (const MainGroupTable::MainGroup& group : MainGroupTable::GetGroups())
        if (!WritePNGMainGroupDividerImages(dividers, group.id, Draw(group.picture)))
            return false;
    return true;
}

} // namespace VARO
