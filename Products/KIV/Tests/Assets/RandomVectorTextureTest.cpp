/*
 * Checks the small picture of direction vectors that the occlusion shaders use. One test decodes
 * the pixels into vectors and checks their lengths and their sum; the other runs the image tool
 * into a temporary folder and compares its output with the shipped file byte for byte.
 */
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RandomVectorTextureTest, HoldsUnitVectorsSpreadOverTheSphere)
{
    const QImage image(KIVMAKER_ASSETS "/Shaders/SSAOVectorTexture.png");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(4, 4)) << "the occlusion shaders tile the screen with 4 x 4 pixels";
    QVector3D sum;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            // Maps a channel from 0..255 to -1..1. The pixel (128, 128, 255) becomes about (0.004,
            // 0.004, 1), and the tolerance of 0.01 on the length leaves room for such rounding.
            const QVector3D vector(qRed(pixel) / 127.5f - 1.0f, qGreen(pixel) / 127.5f - 1.0f,
                                   qBlue(pixel) / 127.5f - 1.0f);
            EXPECT_NEAR(vector.length(), 1.0f, 0.01f) << x << "," << y;
            sum += vector;
        }
    // No direction favoured: the sixteen nearly cancel.
    EXPECT_LT(sum.length(), 1.0f);
}

TEST(RandomVectorTextureTest, EveryBuildWritesTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess tool;
    tool.start(KIVMAKER_RENDERIMAGES, {folder.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QByteArray again = ReadAll(folder.path() + "/Shaders/SSAOVectorTexture.png");
    // ReadAll gives an empty array for a file it cannot open, so without this check two unreadable
    // files would compare equal.
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again, ReadAll(KIVMAKER_ASSETS "/Shaders/SSAOVectorTexture.png"));
}

} // namespace
