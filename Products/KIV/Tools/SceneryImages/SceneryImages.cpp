// Paints the view mode's scenery into the asset folder:
//   Graphics/Skyboxes/<background>/1.png ... 6.png   the skybox's six faces per background
//   Graphics/Terrain/HeightMap.bmp, Texture.png       the terrain sample
// Usage: sceneryimages <asset folder>

#include "SceneryImages/CubeFace.h"
#include "SceneryImages/SkyPainters.h"
#include "SceneryImages/TerrainPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFaceSize = 1024;

// mkpath also succeeds when the folder already exists, so a repeated run passes here.
bool MakeFolderFor(const QString& path)
{
    if (QDir().mkpath(QFileInfo(path).path()))
        return true;
    std::fprintf(stderr, "sceneryimages: cannot make the folder of %s\n", qPrintable(path));
    return false;
}

// The folder comes first because saving an image does not create it. If that step fails, both
// messages are printed.
bool Save(const QImage& image, const QString& path)
{
    if (MakeFolderFor(path) && image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "sceneryimages: cannot write %s\n", qPrintable(path));
    return false;
}

// For content that is already a complete encoded file. Writing fewer bytes than given counts as a
// failure.
bool SaveBytes(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    if (MakeFolderFor(path) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "sceneryimages: cannot write %s\n", qPrintable(path));
    return false;
}

// The clamp matters because painters may add light past 1: 1.2 becomes 306 and is cut to 255,
// instead of spilling out of its channel.
int ToByte(double value)
{
    return std::clamp(static_cast<int>(std::lround(value * 255.0)), 0, 255);
}

// Every pixel shows the colour along the direction through its centre.
QImage PaintFace(const SkyBackground& background, int face)
{
    // Format_RGB32 holds each pixel in 32 bits, which is what lets a scan line be written as QRgb
    // values below.
    QImage image(kFaceSize, kFaceSize, QImage::Format_RGB32);
    for (int row = 0; row < kFaceSize; ++row)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < kFaceSize; ++column)
        {
            CubeFace::Direction d =
                CubeFace::Through(face, (column + 0.5) / kFaceSize, (row + 0.5) / kFaceSize);
            // The painters take the y component as the sine of the elevation, so the length must
            // be 1. Near a face's corner the raw length is about 1.732, turning a y of 1 into
            // 0.577. One component is always 1 or -1, so the length is never zero.
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& component : d)
                component /= length;
            const SkyColour colour = background.colourAt(d);
            line[column] = qRgb(ToByte(colour.red), ToByte(colour.green), ToByte(colour.blue));
        }
    }
    return image;
}

bool PaintSkyboxes(const QString& assets)
{
    for (const SkyBackground& background : SkyBackgrounds())
    {
        const QString folder = assets + "/Graphics/Skyboxes/" + QString::fromStdString(background.name);
        // Faces count from 0 but pictures from 1: face 0 goes to 1.png, face 5 to 6.png. The first
        // failed save ends the whole run, leaving the pictures already written in place.
        for (int face = 0; face < CubeFace::Count; ++face)
            if (!Save(PaintFace(background, face), folder + QString("/%1.png").arg(face + 1)))
                return false;
    }
    return true;
}

bool PaintTerrain(const QString& assets)
{
    const QString folder = assets + "/Graphics/Terrain/";
    const int size = TerrainPictures::HeightMapSize;
    // The height map arrives as finished file bytes and goes out unchanged, while the texture is
    // encoded as PNG. The texture is not painted if the height map fails.
    return SaveBytes(TerrainPictures::HeightMapFile(TerrainPictures::HeightSamples(), size, size),
                     folder + "HeightMap.bmp") &&
           Save(TerrainPictures::GrassTexture(), folder + "Texture.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: sceneryimages <asset folder>\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    // Terrain is painted only after every skybox was saved. The exit code is 1 for a failed write,
    // apart from 2 for wrong usage.
    return PaintSkyboxes(assets) && PaintTerrain(assets) ? 0 : 1;
}
