/*
 * Paints a small fixed set of decoration pictures with Qt and stores them as PNG files named by
 * their number. Write walks the list from GetDecorationIDs, has DrawDecoration pick the painter
 * for each number, and passes the image to WritePNG, which encodes it in memory before it goes to
 * a Storage file. GetMappings says separately which design surfaces carry which picture, so both
 * lists have to use the same numbers.
 */
#include "BrickLibrary/DecorationImages.h"

#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace VARO {

namespace {

// Width and height in pixels. Apart from the checker, the drawings use fixed coordinates made for
// 128 and would not scale with another value.
constexpr int ImageSize = 128;

constexpr u32 ControlPanel = 90001;
constexpr u32 Checker = 90002;
constexpr u32 Arrow = 90003;
constexpr u32 Face = 90004;
constexpr u32 Shirt = 90005;

// Printed parts keep their base colour where the print is transparent.
QImage NewImage()
{
    QImage image(ImageSize, ImageSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill is needed even for areas that stay empty.
    image.fill(Qt::transparent);
    return image;
}

QImage DrawControlPanel()
{
    QImage image = NewImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 40, 50));
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 10, 10);
    painter.setBrush(QColor(80, 200, 120));
    painter.drawRect(QRectF(20, 20, 88, 44));
    const QColor buttons[] = {QColor(230, 60, 50), QColor(250, 200, 10), QColor(40, 120, 220)};
    for (int i = 0; i < 3; ++i)
    {
        painter.setBrush(buttons[i]);
        // The centres lie at x = 34, 64 and 94, so circles of radius 10 leave gaps of 10 between
        // them.
        painter.drawEllipse(QPointF(34 + 30 * i, 90), 10, 10);
    }
    return image;
}

QImage DrawChecker()
{
    QImage image = NewImage();
    QPainter painter(&image);
    // 128 / 8 gives cells of 16 pixels that cover the image exactly; a size that is not a multiple
    // of 8 would leave a transparent strip at the right and bottom.
    const int cell = ImageSize / 8;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            painter.fillRect(column * cell, row * cell, cell, cell,
                             (row + column) % 2 == 0 ? QColor(20, 20, 20) : QColor(245, 245, 245));
    return image;
}

QImage DrawArrow()
{
    QImage image = NewImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(64, 12);
    arrow.lineTo(112, 64);
    arrow.lineTo(82, 64);
    arrow.lineTo(82, 116);
    arrow.lineTo(46, 116);
    arrow.lineTo(46, 64);
    arrow.lineTo(16, 64);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(250, 200, 10));
    return image;
}

QImage DrawFace()
{
    QImage image = NewImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QPointF(44, 50), 8, 10);
    painter.drawEllipse(QPointF(84, 50), 8, 10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(20, 20, 20), 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, and negative ones run clockwise. The arc
    // goes from -20 to -160 degrees through the lowest point of the ellipse, which makes the mouth
    // smile.
    painter.drawArc(QRectF(36, 52, 56, 40), -20 * 16, -140 * 16);
    return image;
}

QImage DrawShirt()
{
    QImage image = NewImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath collar;
    collar.moveTo(40, 0);
    collar.lineTo(64, 36);
    collar.lineTo(88, 0);
    collar.closeSubpath();
    painter.fillPath(collar, QColor(245, 245, 245));
    QPainterPath tie;
    tie.moveTo(58, 30);
    tie.lineTo(70, 30);
    tie.lineTo(76, 100);
    tie.lineTo(64, 116);
    tie.lineTo(52, 100);
    tie.closeSubpath();
    // The tie is painted after the collar and covers its tip, as the two overlap between y = 30
    // and y = 36.
    painter.fillPath(tie, QColor(200, 30, 30));
    return image;
}

QImage DrawDecoration(u32 decorationID)
{
    switch (decorationID)
    {
    case ControlPanel:
        return DrawControlPanel();
    case Checker:
        return DrawChecker();
    case Arrow:
        return DrawArrow();
    case Face:
        return DrawFace();
    default:
        // The shirt also stands in for any number without a case of its own, so a new decoration
        // needs a case here or it gets the shirt's picture.
        return DrawShirt();
    }
}

bool WritePNG(Directory* folder, u32 decorationID, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    String name;
    name.Append(decorationID);
    name += ".png";
    RefPointer<File> file = folder->OpenFile(name, ModeRead | ModeWrite, true, nullptr);
    u64 done = 0;
    // A short write counts as a failure, even if the call itself reports success.
    return file && file->Write(static_cast<u64>(bytes.size()), bytes.constData(), &done) &&
           done == static_cast<u64>(bytes.size());
}

} // namespace

bool DecorationImages::Write(Directory* decorations)
{
    for (u32 decorationID : GetDecorationIDs())
        if (!WritePNG(decorations, decorationID, DrawDecoration(decorationID)))
            return false;
    return true;
}

BasicArray<u32> DecorationImages::GetDecorationIDs()
{
    // Only the numbers listed here get a picture, so one used in GetMappings has to appear here
    // too.
    return {ControlPanel, Checker, Arrow, Face, Shirt};
}

BasicArray<DecorationImages::Mapping> DecorationImages::GetMappings()
{
    // Each of these designs has one printable surface, surface 1 (surface 0 is the body).
    return {
        {ControlPanel, 3068, 1}, {Checker, 3068, 1}, {Arrow, 3068, 1}, {Checker, 3069, 1}, {Arrow, 3069, 1},
        {Checker, 3070, 1},      {Arrow, 3070, 1},   {Face, 3626, 1},  {Shirt, 3814, 1},   {Shirt, 60115, 1},
    };
}

} // namespace VARO
