#include <QColor>
#include <QDir>
#include <QImage>
#include <QVector3D>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QString kSkyboxes = KIVMAKER_ASSETS "/Graphics/Skyboxes";
constexpr int kFaceSize = 1024;

// The skybox's cube: face k shows picture k + 1; its corners in the order the skybox builds
// them, with the texture coordinates (1, 1), (1, 0), (0, 0), (0, 1).
const std::array<std::array<QVector3D, 4>, 6> kFaceCorners = {{
    {QVector3D(1, -1, -1), QVector3D(1, 1, -1), QVector3D(-1, 1, -1), QVector3D(-1, -1, -1)},
    {QVector3D(-1, -1, 1), QVector3D(-1, 1, 1), QVector3D(1, 1, 1), QVector3D(1, -1, 1)},
    {QVector3D(-1, -1, -1), QVector3D(-1, 1, -1), QVector3D(-1, 1, 1), QVector3D(-1, -1, 1)},
    {QVector3D(1, -1, 1), QVector3D(1, 1, 1), QVector3D(1, 1, -1), QVector3D(1, -1, -1)},
    {QVector3D(1, 1, -1), QVector3D(1, 1, 1), QVector3D(-1, 1, 1), QVector3D(-1, 1, -1)},
    {QVector3D(1, -1, 1), QVector3D(1, -1, -1), QVector3D(-1, -1, -1), QVector3D(-1, -1, 1)},
}};

// The pixel a point of a face shows: texture (0, 0) is the third corner and the first row of
// the picture, u runs towards the second corner and v towards the fourth.
QPoint PixelAt(int face, const QVector3D& point)
{
    const std::array<QVector3D, 4>& corners = kFaceCorners[face];
    const QVector3D offset = point - corners[2];
    const float u = QVector3D::dotProduct(offset, corners[1] - corners[2]) / 4.0f;
    const float v = QVector3D::dotProduct(offset, corners[3] - corners[2]) / 4.0f;
    const auto toPixel = [](float t) { return std::clamp(static_cast<int>(t * kFaceSize), 0, kFaceSize - 1); };
    return QPoint(toPixel(u), toPixel(v));
}

int ChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QStringList Backgrounds()
{
    return QDir(kSkyboxes).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<QImage> Faces(const QString& background)
{
    std::vector<QImage> faces;
    for (int face = 1; face <= 6; ++face)
        faces.push_back(QImage(kSkyboxes + "/" + background + QString("/%1.png").arg(face)));
    return faces;
}

TEST(SkyboxPicturesTest, EveryBackgroundHoldsSixSquarePicturesHorizonFirst)
{
    const QStringList backgrounds = Backgrounds();
    ASSERT_GE(backgrounds.size(), 2);
    EXPECT_LE(backgrounds.size(), 3);
    // The skybox lists its folders by name and shows the first.
    EXPECT_EQ(backgrounds.first(), "Horizon");
    for (const QString& background : backgrounds)
    {
        SCOPED_TRACE(background.toStdString());
        // Exactly six files whose names begin with "1" to "6", or the skybox passes it over.
        const QStringList files = QDir(kSkyboxes + "/" + background).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, QStringList({"1.png", "2.png", "3.png", "4.png", "5.png", "6.png"}));
        for (const QImage& face : Faces(background))
            EXPECT_EQ(face.size(), QSize(kFaceSize, kFaceSize));
    }
}

// Along each of the cube's twelve edges the two faces that meet there show nearly the same
// colour on either side, in the orientation the skybox gives each picture.
TEST(SkyboxPicturesTest, NeighbouringFacesMeetWithoutASeam)
{
    constexpr int kSamples = 256;
    for (const QString& background : Backgrounds())
    {
        SCOPED_TRACE(background.toStdString());
        const std::vector<QImage> faces = Faces(background);
        ASSERT_EQ(faces.size(), 6u);
        int edges = 0;
        for (int a = 0; a < 6; ++a)
            for (int b = a + 1; b < 6; ++b)
            {
                std::vector<QVector3D> shared;
                for (const QVector3D& corner : kFaceCorners[a])
                    if (std::find(kFaceCorners[b].begin(), kFaceCorners[b].end(), corner) != kFaceCorners[b].end())
                        shared.push_back(corner);
                if (shared.size() != 2)
                    continue;
                ++edges;
                SCOPED_TRACE("faces " + std::to_string(a + 1) + " and " + std::to_string(b + 1));
                int largest = 0;
                double total = 0;
                for (int i = 0; i < kSamples; ++i)
                {
                    const QVector3D point = shared[0] + (shared[1] - shared[0]) * ((i + 0.5f) / kSamples);
                    const int difference = ChannelDifference(faces[a].pixel(PixelAt(a, point)),
                                                             faces[b].pixel(PixelAt(b, point)));
                    largest = std::max(largest, difference);
                    total += difference;
                }
                EXPECT_LE(total / kSamples, 2.0);
                EXPECT_LE(largest, 24);
            }
        EXPECT_EQ(edges, 12);
    }
}

double MeanBlueness(const QImage& image, int firstRow, int rows)
{
    double sum = 0;
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < image.width(); x += 8)
        {
            const QRgb pixel = image.pixel(x, y);
            sum += qBlue(pixel) - qRed(pixel);
        }
    return sum / (rows * image.width() / 8);
}

// Seams alone would let a cube stand upside down: the day's sky is blue above and the land
// below, round the whole horizon.
TEST(SkyboxPicturesTest, TheDaysSkyIsOverheadAndTheLandUnderfoot)
{
    const std::vector<QImage> faces = Faces("Horizon");
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_GT(MeanBlueness(faces[4], 0, kFaceSize), MeanBlueness(faces[5], 0, kFaceSize) + 40);
    for (int side = 0; side < 4; ++side)
    {
        SCOPED_TRACE(side + 1);
        EXPECT_GT(MeanBlueness(faces[side], 0, 64), MeanBlueness(faces[side], kFaceSize - 64, 64) + 40);
    }
}

} // namespace
