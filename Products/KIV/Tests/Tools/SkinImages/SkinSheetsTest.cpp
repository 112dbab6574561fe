/*
 * Tests the skin's picture sheets against the rectangles that controls cut from them and against
 * the image descriptions. FixedRegions is a hand-written table of those rectangles; one test looks
 * each of them up in its sheet and among the declared images. The overlap test works the other way
 * round, from the declared images of two sheets. The remaining tests check sheet sizes and the
 * pixels of a few special pictures. LoadAsset delivers ARGB32 images, so alpha and colour can be
 * compared pixel by pixel.
 */
#include "SkinImagesTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SkinImagesTest {
namespace {

// These paths are relative to the asset folder. They are also compared as strings with the "file"
// values of the image descriptions, so the spelling must match there too, down to upper and lower
// case.
const QString kControls = QStringLiteral("Graphics/KIVgraphics01.png");
const QString kPopup = QStringLiteral("Graphics/General/Popup Final.png");
const QString kEditScreen = QStringLiteral("Graphics/EditScreen/EditMode_Final.png");
const QString kIcons02 = QStringLiteral("Graphics/Icon_general02.png");
const QString kIcons = QStringLiteral("Graphics/Icon_general.png");
const QString kHingePanel = QStringLiteral("Graphics/General/Icon_BI2.png");
const QString kUnhide = QStringLiteral("Graphics/EditScreen/UI02.png");
const QString kDivider = QStringLiteral("Graphics/EditScreen/DefaultDivider.png");
const QString kRotationArrow = QStringLiteral("Graphics/EditScreen/Rotation_Arrow.png");
const QString kRotationArrowSelected = QStringLiteral("Graphics/EditScreen/Rotation_Arrow_Selected.png");
const QString kAlignFirst = QStringLiteral("Graphics/EditScreen/H-A_arrowCircle1.png");
const QString kAlignSecond = QStringLiteral("Graphics/EditScreen/H-A_arrowCircle2.png");
const QString kAlignFailed = QStringLiteral("Graphics/EditScreen/H-A_arrowCircle2B.png");

// One rectangle of one sheet. The label is used in failure messages alone and points at a string
// literal, so the struct does not own it.
struct FixedRegion
{
    QString file;
    QRect rect; // position and size, as the controls cut it
    const char* what;
};

// The rectangles the controls cut from the sheets, as their owners give them.
std::vector<FixedRegion> FixedRegions()
{
    // QRect takes position and size here: QRect(36, 232, 21, 85) covers columns 36 to 56 and rows
    // 232 to 316.
    std::vector<FixedRegion> regions = {
        {kControls, QRect(36, 232, 21, 85), "window frame"},
        {kControls, QRect(169, 341, 44, 44), "pop-up panel"},
        {kControls, QRect(45, 437, 6, 22), "drop-down field"},
        {kControls, QRect(45, 520, 24, 178), "drop-down list"},
        {kControls, QRect(169, 257, 60, 7), "slider track"},
        {kControls, QRect(169, 248, 61, 7), "slider track, disabled"},
        {kControls, QRect(99, 257, 61, 7), "alternate slider track"},
        {kControls, QRect(99, 248, 61, 7), "alternate slider track, disabled"},
        {kControls, QRect(288, 512, 272, 27), "progress track"},
        {kControls, QRect(288, 475, 272, 25), "progress fill"},
        {kControls, QRect(299, 190, 13, 2), "left pane grip"},
        {kControls, QRect(319, 190, 13, 2), "right pane grip"},
        {kControls, QRect(15, 124, 19, 101), "recent model frame"},
        {kControls, QRect(36, 124, 19, 101), "recent model frame, highlighted"},
        {kControls, QRect(183, 294, 14, 14), "flexible marker"},
        {kControls, QRect(73, 520, 24, 24), "material panel frame"},
        {kControls, QRect(169, 393, 3, 5), "material grid separator"},
        {kPopup, QRect(389, 63, 59, 59), "alert icon 0"},
        {kPopup, QRect(453, 0, 59, 59), "alert icon 1"},
        {kPopup, QRect(389, 126, 59, 59), "alert icon 2"},
        {kPopup, QRect(389, 0, 59, 59), "alert icon 3"},
        {kPopup, QRect(452, 63, 59, 59), "progress dialog icon"},
        {kPopup, QRect(0, 182, 13, 13), "check box"},
        {kPopup, QRect(13, 182, 13, 13), "check box, checked"},
        {kPopup, QRect(26, 182, 13, 13), "check box, pressed"},
        {kPopup, QRect(39, 182, 12, 13), "check box, checked and pressed"},
        {kPopup, QRect(233, 217, 26, 25), "restart notice"},
        {kPopup, QRect(135, 201, 338, 2), "preferences separator"},
        {kEditScreen, QRect(374, 27, 7, 7), "count badge and tooltip frame"},
        {kEditScreen, QRect(384, 27, 7, 7), "negative count badge"},
        {kEditScreen, QRect(260, 200, 44, 14), "stretchable button"},
        {kEditScreen, QRect(360, 205, 44, 14), "stretchable button, highlighted"},
        {kEditScreen, QRect(256, 190, 9, 9), "box filter"},
        {kEditScreen, QRect(360, 223, 9, 9), "box filter, toggled"},
        {kEditScreen, QRect(311, 160, 12, 8), "vertical scroll tab"},
        {kEditScreen, QRect(494, 252, 8, 12), "horizontal scroll tab"},
        {kEditScreen, QRect(341, 163, 16, 3), "vertical scroll track"},
        {kEditScreen, QRect(493, 270, 4, 16), "horizontal scroll track"},
        {kEditScreen, QRect(405, 205, 14, 14), "main-group mark, open"},
        {kEditScreen, QRect(405, 223, 14, 14), "main-group mark, closed"},
        {kEditScreen, QRect(406, 175, 16, 16), "colour picker mark"},
        {kEditScreen, QRect(193, 386, 48, 48), "paint chooser's extra item"},
        {kIcons, QRect(333, 590, 34, 34), "swatch colour area"},
        {kIcons, QRect(195, 590, 34, 34), "swatch frame"},
        {kIcons, QRect(287, 590, 34, 34), "swatch selection highlight"},
        {kIcons, QRect(241, 590, 34, 34), "swatch hover highlight"},
        {kHingePanel, QRect(313, 70, 145, 145), "angle panel"},
        {kHingePanel, QRect(1, 29, 200, 34), "guide preview frame, top"},
        {kHingePanel, QRect(1, 65, 200, 41), "guide preview frame, middle"},
        {kHingePanel, QRect(1, 108, 200, 8), "guide preview frame, bottom"},
        {kHingePanel, QRect(10, 50, 10, 10), "guide preview, assembly background"},
        {kHingePanel, QRect(20, 90, 10, 10), "guide preview, model background"},
        {kControls, QRect(587, 45, 150, 32), "guide slider track"},
        {kRotationArrow, QRect(0, 0, 64, 256), "ring band, outward half"},
        {kRotationArrow, QRect(64, 0, 64, 256), "ring band, inward half"},
        {kRotationArrowSelected, QRect(0, 0, 64, 256), "selected ring band, outward half"},
        {kRotationArrowSelected, QRect(64, 0, 64, 256), "selected ring band, inward half"},
        {kAlignFirst, QRect(0, 0, 128, 128), "first hinge-align marker"},
        {kAlignSecond, QRect(0, 0, 128, 128), "second hinge-align marker"},
        {kAlignFailed, QRect(0, 0, 128, 128), "failed hinge-align marker"},
    };
    // Adds one region per corner, all of the same size and label, for controls with several
    // equally large pictures. The minimize button's corners are 16 columns apart and its pictures
    // 13 wide, which leaves three columns between neighbours. Since the label is shared, a failure
    // message does not tell which corner it was.
    const auto addRow = [&regions](const QString& file, std::vector<QPoint> corners, QSize size,
                                   const char* what) {
        for (const QPoint& corner : corners)
            regions.push_back({file, QRect(corner, size), what});
    };
    addRow(kControls, {{52, 0}, {68, 0}, {84, 0}, {100, 0}}, QSize(13, 13), "minimize button");
    addRow(kControls, {{52, 32}, {68, 32}, {84, 32}, {100, 32}}, QSize(13, 13), "restore button");
    addRow(kControls, {{99, 171}, {117, 171}, {135, 171}, {153, 171}}, QSize(16, 26), "push button");
    // These four pictures stand two by two instead of in a row, which is why corners are listed
    // and not derived from a step.
    addRow(kControls, {{44, 367}, {64, 367}, {44, 391}, {64, 391}}, QSize(16, 22), "drop-down arrow");
    addRow(kControls, {{251, 267}, {264, 267}, {277, 267}, {251, 284}}, QSize(11, 15), "slider thumb");
    addRow(kControls, {{99, 266}, {118, 266}, {137, 266}, {156, 266}}, QSize(17, 16), "slider decrease");
    addRow(kControls, {{175, 266}, {194, 266}, {213, 266}, {232, 266}}, QSize(17, 16), "slider increase");
    // Left and right tabs alternate along one strip: the left ones start at 299, 339 and so on,
    // the right ones at 319, 359 and so on. With a width of 13, seven columns stay free between a
    // tab and the next.
    addRow(kControls, {{299, 165}, {339, 165}, {379, 165}, {419, 165}, {459, 165}, {499, 165}}, QSize(13, 28),
           "left pane tab");
    addRow(kControls, {{319, 165}, {359, 165}, {399, 165}, {439, 165}, {479, 165}, {519, 165}}, QSize(13, 28),
           "right pane tab");
    addRow(kEditScreen, {{309, 125}, {341, 125}, {373, 125}, {405, 125}}, QSize(16, 14), "scroll up");
    addRow(kEditScreen, {{309, 141}, {341, 141}, {373, 141}, {405, 141}}, QSize(16, 14), "scroll down");
    addRow(kEditScreen, {{376, 270}, {405, 270}, {434, 270}, {463, 270}}, QSize(14, 16), "scroll left");
    addRow(kEditScreen, {{376, 252}, {405, 252}, {434, 252}, {463, 252}}, QSize(14, 16), "scroll right");
    addRow(kIcons02, {{3, 358}, {141, 358}, {279, 358}, {417, 358}}, QSize(130, 55), "remove-filter button");
    addRow(kHingePanel, {{413, 221}, {445, 221}, {477, 221}}, QSize(30, 80), "dial pointer");
    addRow(kHingePanel, {{400, 51}, {470, 51}, {435, 51}}, QSize(33, 16), "0 and 180 degree buttons");
    addRow(kHingePanel, {{451, 16}, {487, 16}, {469, 16}}, QSize(16, 33), "90 and 270 degree buttons");
    addRow(kHingePanel, {{410, 17}, {427, 34}, {427, 17}}, QSize(16, 16), "diagonal angle buttons");
    addRow(kHingePanel, {{209, 217}, {311, 217}, {209, 319}, {311, 319}}, QSize(100, 100),
           "guide part-picture quadrant");
    addRow(kControls, {{587, 10}, {599, 10}, {611, 10}}, QSize(10, 30), "guide slider thumb");
    addRow(kUnhide, {{2, 2}, {2, 51}, {2, 99}}, QSize(72, 48), "show-hidden button");
    // The four quarters together fill the 128 by 128 sheet that the size test expects.
    addRow(kDivider, {{0, 0}, {64, 0}, {0, 64}, {64, 64}}, QSize(64, 64), "default main-group picture");
    return regions;
}

// The cut rectangles are given in pixels, so a sheet that was scaled or cropped would put them
// over the wrong picture. A file that cannot be loaded gives a null image of size 0 by 0 and fails
// here as well.
TEST(SkinSheetsTest, SheetsHaveTheirSizes)
{
    const struct
    {
        QString file;
        QSize size;
    } sheets[] = {
        {kControls, QSize(1024, 1024)},
        {kPopup, QSize(512, 512)},
        {kEditScreen, QSize(512, 512)},
        {kIcons02, QSize(1024, 512)},
        {kDivider, QSize(128, 128)},
        {QStringLiteral("Graphics/StartScreen/start-screen.png"), QSize(648, 488)},
        {QStringLiteral("Graphics/EditScreen/ModelCaching.png"), QSize(128, 64)},
    };
    for (const auto& sheet : sheets)
        EXPECT_EQ(LoadAsset(sheet.file).size(), sheet.size) << sheet.file.toStdString();
}

// Every rectangle a control cuts out shows a picture and is a name of the
// image descriptions, so the sheet and its descriptions agree.
TEST(SkinSheetsTest, EveryFixedRegionIsDrawnAndDeclared)
{
    std::map<std::string, DeclaredImage> images;
    QString error;
    ASSERT_TRUE(ReadImageDescriptions(images, error)) << error.toStdString();
    std::map<QString, QImage> sheets;
    for (const FixedRegion& region : FixedRegions())
    {
        // Many regions share a sheet, so each file is decoded once and kept under its path.
        if (!sheets.contains(region.file))
            sheets[region.file] = LoadAsset(region.file);
        const QImage& sheet = sheets[region.file];
        // A sheet that did not load has an empty rectangle and contains no region, so it stops the
        // test here too. The assertion must come before VisibleShare, which reads pixels without
        // checking that they lie in the image.
        ASSERT_TRUE(sheet.rect().contains(region.rect)) << region.what;
        // For a 13 by 13 check box a tenth is 16.9 of 169 pixels, so at least 17 must be more than
        // fully transparent.
        EXPECT_GE(VisibleShare(sheet, region.rect), kDrawnShare) << region.what;
        bool declared = false;
        // The name does not matter, but file and rectangle must match exactly: a declaration that
        // is one pixel off, or one that merely encloses the region, does not count.
        for (const auto& [name, image] : images)
            declared = declared || (image.file == region.file && image.rect == region.rect);
        EXPECT_TRUE(declared) << region.what;
    }
}

// Controls cut each picture by its rectangle, so two pictures that share
// pixels spoil each other; only a picture that is meant as a patch of another
// may lie inside it.
TEST(SkinSheetsTest, NoTwoRegionsOfASheetOverlap)
{
    std::map<std::string, DeclaredImage> images;
    QString error;
    ASSERT_TRUE(ReadImageDescriptions(images, error)) << error.toStdString();
    // A permitted overlap, given by two names of the image descriptions; inner must lie wholly
    // within outer.
    struct Patch
    {
        std::string inner;
        std::string outer;
    };
    // Only the sheets listed here are examined. A new deliberate overlap on one of them needs an
    // entry, and an overlap on another sheet goes unnoticed by this test.
    const struct
    {
        QString file;
        std::vector<Patch> patches;
    } sheets[] = {
        // The pane grip is a strip of the pane tab that the container stretches.
        {kControls,
         {{"KIVgraphics01.panegrip.left", "KIVgraphics01.panetab.left.normal"},
          {"KIVgraphics01.panegrip.right", "KIVgraphics01.panetab.right.normal"}}},
        // The preview's pictures stretch a patch of the frame piece above them.
        {kHingePanel,
         {{"Icon_BI2.guide.preview.assemblybackground", "Icon_BI2.guide.preview.top"},
          {"Icon_BI2.guide.preview.modelbackground", "Icon_BI2.guide.preview.middle"}}},
    };
    for (const auto& sheet : sheets)
    {
        SCOPED_TRACE(sheet.file.toStdString());
        // The map's entries are copied into a vector so that the pair loop below can address them
        // by index.
        std::vector<std::pair<std::string, QRect>> regions;
        for (const auto& [name, image] : images)
            if (image.file == sheet.file)
                regions.emplace_back(name, image.rect);
        // Guards against an empty pass: if the path matched no declared file, the pair loop would
        // have nothing to compare and would succeed.
        EXPECT_GE(regions.size(), 10u);
        // Accepts the names in either order, because the regions come in the map's alphabetical
        // order. "panegrip" sorts before "panetab", so there the inner picture comes first, but
        // "middle" sorts before "modelbackground", so there the outer one does.
        const auto isPatch = [&sheet](const std::string& a, const std::string& b) {
            for (const Patch& patch : sheet.patches)
                if ((patch.inner == a && patch.outer == b) || (patch.inner == b && patch.outer == a))
                    return true;
            return false;
        };
        // Starting b at a + 1 visits each pair once and keeps a region from being compared with
        // itself.
        for (size_t a = 0; a < regions.size(); ++a)
            for (size_t b = a + 1; b < regions.size(); ++b)
            {
                // Rectangles intersect when they share a pixel; touching is allowed. Columns 0 to
                // 12 and 13 to 25 are neighbours without an overlap.
                const bool overlap = regions[a].second.intersects(regions[b].second);
                EXPECT_TRUE(!overlap || isPatch(regions[a].first, regions[b].first))
                    << regions[a].first << " and " << regions[b].first;
            }
        // An exception is kept honest too: both names must exist and the inner picture must still
        // lie inside the outer one. The left grip at rows 190 and 191, for example, falls within
        // its tab at rows 165 to 192.
        for (const Patch& patch : sheet.patches)
        {
            // This has to precede the lookups below, since operator[] on the map would add an
            // empty entry for an unknown name.
            ASSERT_TRUE(images.contains(patch.inner) && images.contains(patch.outer)) << patch.inner;
            EXPECT_TRUE(images[patch.outer].rect.contains(images[patch.inner].rect)) << patch.inner;
        }
    }
}

// The upload dialog cuts its icon one column right of the progress icon: one picture serves
// both, so its first column (and the column past it) must stay clear for both to show it whole.
TEST(SkinSheetsTest, TheUploadIconIsTheProgressIconOneColumnOver)
{
    const QImage sheet = LoadAsset(kPopup);
    const QRect progress(452, 63, 59, 59);
    const QRect upload(453, 63, 59, 59);
    ASSERT_TRUE(sheet.rect().contains(upload));
    EXPECT_GE(VisibleShare(sheet, upload), kDrawnShare);
    // The progress icon covers columns 452 to 510 and the upload icon 453 to 511, so 452 and 511
    // are the two columns that just one of them cuts. Column 511 is also the last of the 512-pixel
    // sheet, which leaves no room to move further right.
    for (const int column : {progress.left(), upload.right()})
    {
        for (int y = progress.top(); y <= progress.bottom(); ++y)
            EXPECT_EQ(qAlpha(sheet.pixel(column, y)), 0) << column << ", " << y;
    }
}

// The preview stretches each background patch under a whole picture, so a
// patch must be one opaque colour or the picture shows a smear.
TEST(SkinSheetsTest, PreviewBackgroundsArePlainFills)
{
    const QImage sheet = LoadAsset(kHingePanel);
    // These are the two guide preview backgrounds of FixedRegions, repeated as numbers; if the
    // pictures move, both places have to change.
    for (const QRect& patch : {QRect(10, 50, 10, 10), QRect(20, 90, 10, 10)})
    {
        // The first pixel is the reference. Once it is opaque and the others equal it, alpha
        // included, the whole patch is opaque and of one colour.
        const QRgb first = sheet.pixel(patch.topLeft());
        EXPECT_EQ(qAlpha(first), 255) << patch.x();
        // Differing pixels are counted and judged once, so a bad patch gives one message instead
        // of up to 99.
        int others = 0;
        for (int y = patch.top(); y <= patch.bottom(); ++y)
            for (int x = patch.left(); x <= patch.right(); ++x)
                others += sheet.pixel(x, y) != first ? 1 : 0;
        EXPECT_EQ(others, 0) << patch.x();
    }
}

// The placeholder shows its left piece while a model loads and its right one
// when loading failed; both must show and tell the two apart.
TEST(SkinSheetsTest, PlaceholderPiecesAreDrawnAndDiffer)
{
    const QImage placeholder = LoadAsset(QStringLiteral("Graphics/EditScreen/ModelCaching.png"));
    const QRect loading(0, 0, 64, 64);
    const QRect failed(64, 0, 64, 64);
    // The floor is lower than kDrawnShare: 2 percent of 64 by 64 is 81.92, so 82 visible pixels
    // are enough.
    EXPECT_GE(VisibleShare(placeholder, loading), 0.02);
    EXPECT_GE(VisibleShare(placeholder, failed), 0.02);
    // Both copies are 64 by 64 in the same format, so a difference can only come from their
    // pixels.
    EXPECT_NE(placeholder.copy(loading), placeholder.copy(failed));
}

TEST(SkinSheetsTest, StartUpPicturesAreDrawn)
{
    for (const char* file : {"Graphics/StartScreen/start-screen.png", "Graphics/StartScreen/SafeTile.png",
                             "Graphics/General/Cursor_Rtt-Keys.png"})
    {
        const QImage picture = LoadAsset(QString::fromLatin1(file));
        // A picture that did not load has an empty rectangle, for which VisibleShare would divide
        // zero by zero. The assertion ends the test, so files later in the list are then not
        // looked at.
        ASSERT_FALSE(picture.isNull()) << file;
        EXPECT_GE(VisibleShare(picture, picture.rect()), kDrawnShare) << file;
    }
}

} // namespace
} // namespace SkinImagesTest
