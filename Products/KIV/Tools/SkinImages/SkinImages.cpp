// Draws the skin sheets, their image descriptions, the cursor pictures and the
// start-up pictures:
//   <assets>/Graphics/imagedescriptions.xml, KIVgraphics01.png,
//   General/Popup Final.png, EditScreen/EditMode_Final.png, Icon_general02.png and the other
//   pictures below Graphics; the cursor pictures into <resources>.
// Usage: skinimages <asset folder> <resources folder>

#include "SkinImages/CameraControlPicture.h"
#include "SkinImages/CursorImages.h"
#include "SkinImages/ImageDescriptionWriter.h"
#include "SkinImages/MaskerBitmap.h"
#include "SkinImages/SkinPainter.h"
#include "SkinImages/SkinRegionTable.h"
#include "SkinImages/StandalonePictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// Creates the missing folders and reports a failure itself, so callers only need to pass the false
// on. The format is fixed as PNG and does not depend on the path's suffix.
bool Save(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG"))
    {
        std::fprintf(stderr, "skinimages: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Every region lies inside its sheet; a table that says otherwise is a fault
// of this tool, not something to draw around.
bool RegionsFitTheirSheets()
{
    // The loop carries on after a misfit so that one run names all the faulty regions.
    bool fit = true;
    for (const SkinRegion& region : SkinRegionTable::Regions())
    {
        const QRect sheet(QPoint(0, 0), SkinRegionTable::Sheet(region.sheet).size);
        // Both edges count as inside: on a sheet 100 wide, a region at x = 90 may be 10 wide but
        // not 11. Regions without a positive width and height are refused too.
        if (region.rect.isEmpty() || !sheet.contains(region.rect))
        {
            std::fprintf(stderr, "skinimages: %s lies outside its sheet\n", region.name.c_str());
            fit = false;
        }
    }
    return fit;
}

// Paints the regions of one sheet in table order, so where two overlap the later one is drawn over
// the earlier.
QImage DrawSheet(const SkinSheetInfo& info)
{
    QImage image(info.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it keeps the space between regions
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SkinPainter skin(painter);
    for (const SkinRegion& region : SkinRegionTable::Regions())
        if (region.sheet == info.sheet)
            skin.Draw(region);
    // Painting has to be finished before the image is read. It was done in premultiplied form,
    // which suits blending, and the result is converted to the straight alpha that PNG stores.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Saves the sheet pictures first, then one description file covering them and the camera control.
// The first failure ends the work, and files saved by then stay on disk.
bool WriteSheets(const QString& assets)
{
    for (const SkinSheetInfo& info : SkinRegionTable::Sheets())
        if (!Save(DrawSheet(info), assets + QLatin1Char('/') + QString::fromLatin1(info.file)))
            return false;
    QString error;
    // The camera control's picture is drawn on its own but named like the sheets' pictures.
    std::vector<SkinSheetInfo> sheets = SkinRegionTable::Sheets();
    // The extra sheet is added to a local copy after the drawing loop, so DrawSheet does not
    // handle it; WritePictures saves its image. Its regions join the list the same way and are
    // therefore not among those RegionsFitTheirSheets checks.
    sheets.push_back(CameraControlPicture::Sheet());
    std::vector<SkinRegion> regions = SkinRegionTable::Regions();
    for (const SkinRegion& region : CameraControlPicture::Regions())
        regions.push_back(region);
    if (!ImageDescriptionWriter::Write(assets + QStringLiteral("/Graphics/imagedescriptions.xml"), sheets,
                                       regions, error))
    {
        std::fprintf(stderr, "skinimages: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool WritePictures(const QString& assets)
{
    const QString graphics = assets + QStringLiteral("/Graphics/");
    // Unlike Save, this call prints nothing on failure, so the message is given here.
    if (!MaskerBitmap::Write(graphics + QStringLiteral("General/masker.bmp")))
    {
        std::fprintf(stderr, "skinimages: cannot write the masker bitmap\n");
        return false;
    }
    // The chain stops at the first picture that cannot be saved, and Save has then already named
    // its path.
    return Save(StandalonePictures::ReorientationKeys(),
                graphics + QStringLiteral("General/Cursor_Rtt-Keys.png")) &&
           Save(StandalonePictures::StartScreen(),
                graphics + QStringLiteral("StartScreen/start-screen.png")) &&
           Save(StandalonePictures::SafeTile(), graphics + QStringLiteral("StartScreen/SafeTile.png")) &&
           Save(StandalonePictures::ModelCaching(), graphics + QStringLiteral("EditScreen/ModelCaching.png")) &&
           Save(CameraControlPicture::Draw(), graphics + QStringLiteral("EditScreen/CameraControl.png"));
}

// Cursor pictures go straight under the resources folder, not the asset folder, each under the
// file name its table entry gives.
bool WriteCursors(const QString& resources)
{
    for (const CursorImages::Cursor& cursor : CursorImages::Cursors())
        if (!Save(CursorImages::Draw(cursor),
                  resources + QLatin1Char('/') + QString::fromLatin1(cursor.file)))
            return false;
    return true;
}

} // namespace

// Exit code 2 means wrong arguments, 1 a misfit region or a failed write, and 0 that everything
// was written.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: skinimages <asset folder> <resources folder>\n");
        return 2;
    }
    // Text needs the font database, which needs a (headless) application.
    QGuiApplication application(argc, argv);
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const QString resources = QString::fromLocal8Bit(argv[2]);
    // Checked before any output, so a faulty table leaves both folders as they were.
    if (!RegionsFitTheirSheets())
        return 1;
    // Evaluated left to right: when the sheets fail, neither the pictures nor the cursors are
    // attempted.
    const bool written = WriteSheets(assets) && WritePictures(assets) && WriteCursors(resources);
    return written ? 0 : 1;
}
