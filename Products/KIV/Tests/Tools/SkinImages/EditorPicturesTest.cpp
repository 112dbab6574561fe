#include "SkinImagesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace SkinImagesTest {
namespace {

// The names the edit mode gives its tools in "KIV.tools".
const char* const kToolNames[] = {
    "singleSelectionTool", "multipleSelectionTool", "connectedSelectionTool", "sameColorSelectionTool",
    "sameShapeSelectionTool", "sameColorAndShapeSelectionTool", "hingeTool", "hingeAlignTool",
    "stringPullTool", "clickPullTool", "cloneTool", "colorPickerTool", "paintBucketTool", "deleteTool",
    "materialTool", "decorationTool", "hideTool", "moveTool",
};

// The commands of the edit mode's document toolbar, as "KIV.commands.editMode" names them.
const char* const kDocumentCommandNames[] = {"new", "open", "save", "undo", "redo"};

// Every button the edit mode's toolbars show, by the name of its pictures.
std::vector<std::string> ToolbarButtonNames()
{
    std::vector<std::string> names;
    for (const char* tool : kToolNames)
        names.push_back(std::string("Icon_general02.tool.") + tool);
    for (const char* command : kDocumentCommandNames)
        names.push_back(std::string("Icon_general02.document.") + command);
    return names;
}

int LargestChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

class EditorPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ReadImageDescriptions(images, error)) << error.toStdString();
    }

    QImage Picture(const std::string& name)
    {
        const auto found = images.find(name);
        if (found == images.end())
            return QImage();
        return LoadAsset(found->second.file).copy(found->second.rect);
    }

    std::map<std::string, DeclaredImage> images;
};

// Every tool and document command has a button in all four states, and no two share a
// picture.
TEST_F(EditorPicturesTest, EveryToolAndDocumentCommandHasItsOwnButton)
{
    const std::vector<std::string> buttons = ToolbarButtonNames();
    std::vector<QImage> upLooks;
    for (const std::string& button : buttons)
    {
        for (const char* state : {".up", ".over", ".down", ".disabled"})
        {
            const auto found = images.find(button + state);
            ASSERT_NE(found, images.end()) << button + state;
            EXPECT_EQ(found->second.rect.size(), QSize(32, 32)) << button + state;
        }
        upLooks.push_back(Picture(button + ".up"));
    }
    for (size_t a = 0; a < upLooks.size(); ++a)
        for (size_t b = a + 1; b < upLooks.size(); ++b)
            EXPECT_NE(upLooks[a], upLooks[b]) << buttons[a] << " and " << buttons[b];
}

// The band's picture repeats along the ring, so its first and last rows meet:
// a difference there shows as a seam four times round every ring.
TEST_F(EditorPicturesTest, RingBandRepeatsWithoutASeam)
{
    for (const char* file :
         {"Graphics/EditScreen/Rotation_Arrow.png", "Graphics/EditScreen/Rotation_Arrow_Selected.png"})
    {
        const QImage band = LoadAsset(QString::fromLatin1(file));
        ASSERT_EQ(band.size(), QSize(128, 256)) << file;
        int largest = 0;
        for (int x = 0; x < band.width(); ++x)
            largest = std::max(largest, LargestChannelDifference(band.pixel(x, 0), band.pixel(x, band.height() - 1)));
        EXPECT_LE(largest, 8) << file;
    }
}

// The material colour tints the swatch's colour area, so the area must be
// light: a dark area would show every colour dark.
TEST_F(EditorPicturesTest, SwatchColourAreaIsLight)
{
    const QImage area = Picture("IconGeneral.swatch.colour");
    ASSERT_FALSE(area.isNull());
    int opaque = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
        {
            const QRgb pixel = area.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++opaque;
            EXPECT_GE(std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}), 190) << x << ", " << y;
        }
    EXPECT_GE(opaque, area.width() * area.height() / 2);
}

// The dial turns its pointer picture about (15.5, 72): the hub is drawn
// there, the needle above it, and the corners stay clear.
TEST_F(EditorPicturesTest, DialPointerStandsOnItsPivot)
{
    for (const char* name : {"Icon_BI2.dial.resting", "Icon_BI2.dial.turning", "Icon_BI2.dial.disabled"})
    {
        const QImage pointer = Picture(name);
        ASSERT_EQ(pointer.size(), QSize(30, 80)) << name;
        EXPECT_EQ(qAlpha(pointer.pixel(15, 72)), 255) << name;
        EXPECT_EQ(qAlpha(pointer.pixel(15, 30)), 255) << name;
        for (const QPoint corner : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 79), QPoint(29, 79)})
            EXPECT_EQ(qAlpha(pointer.pixel(corner)), 0) << name;
    }
}

// A group-tree row places its buttons on the row box at fixed points and
// gives each the size of its picture: every button must lie on the box.
TEST_F(EditorPicturesTest, GroupRowButtonsFitTheirBox)
{
    const auto box = images.find("KIVgraphics01.groupbox");
    ASSERT_NE(box, images.end());
    const QRect row(QPoint(0, 0), box->second.rect.size());
    const struct
    {
        const char* name;
        QPoint position;
    } buttons[] = {
        {"KIVgraphics01.deletebutton", QPoint(153, 5)},
        {"IconGeneral.createsubgroupbutton", QPoint(12, 85)},
        {"IconGeneral.addbricksbutton", QPoint(7, 3)},
        {"IconGeneral.removebricksbutton", QPoint(7, 44)},
    };
    std::vector<QRect> placed;
    for (const auto& button : buttons)
    {
        const auto found = images.find(std::string(button.name) + ".up");
        ASSERT_NE(found, images.end()) << button.name;
        const QRect rect(button.position, found->second.rect.size());
        EXPECT_TRUE(row.contains(rect)) << button.name;
        for (const QRect& other : placed)
            EXPECT_FALSE(rect.intersects(other)) << button.name;
        placed.push_back(rect);
    }
    // The group's picture stands at (58, 12), 99 by 98.
    EXPECT_TRUE(row.contains(QRect(58, 12, 99, 98)));
}

// The open and the closed main-group marks must tell the two apart.
TEST_F(EditorPicturesTest, MainGroupMarksDiffer)
{
    const QImage open = Picture("EditModeFinal.divider.on");
    const QImage closed = Picture("EditModeFinal.divider.off");
    ASSERT_FALSE(open.isNull());
    EXPECT_NE(open, closed);
}

} // namespace
} // namespace SkinImagesTest
