#include "SceneryImages/TerrainPictures.h"

#include "SceneryImages/GradientNoise.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace TerrainPictures {

namespace {

void PutLittleEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

double SmoothStep(double from, double to, double value)
{
    const double t = std::clamp((value - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

std::vector<std::uint8_t> HeightSamples()
{
    const GradientNoise hills(73);
    std::vector<std::uint8_t> samples;
    samples.reserve(HeightMapSize * HeightMapSize);
    const double centre = (HeightMapSize - 1) / 2.0;
    for (int y = 0; y < HeightMapSize; ++y)
        for (int x = 0; x < HeightMapSize; ++x)
        {
            // Rolling hills a few bricks high, calmer in the middle where a model may stand.
            const double n = hills.Fractal(x / 22.0, y / 22.0, 0.5, 3);
            const double fromCentre = std::hypot(x - centre, y - centre) / centre;
            const double height = 127.0 + 30.0 * n * (0.35 + 0.65 * SmoothStep(0.15, 0.8, fromCentre));
            samples.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(height), 0L, 255L)));
        }
    return samples;
}

QByteArray HeightMapFile(const std::vector<std::uint8_t>& samples, int width, int height)
{
    const int rowBytes = (width + 3) / 4 * 4;
    const std::uint32_t pixelOffset = 14 + 40 + 256 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    QByteArray bytes;
    bytes.append("BM");
    PutLittleEndian(bytes, pixelOffset + pixelBytes, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, pixelOffset, 4);
    PutLittleEndian(bytes, 40, 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 8, 2);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, pixelBytes, 4);
    // 72 dots per inch, in dots per metre.
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 256, 4);
    PutLittleEndian(bytes, 0, 4);
    for (std::uint32_t level = 0; level < 256; ++level)
        PutLittleEndian(bytes, level | level << 8 | level << 16, 4);
    for (int row = height - 1; row >= 0; --row)
    {
        for (int x = 0; x < width; ++x)
            bytes.append(static_cast<char>(samples[static_cast<std::size_t>(row * width + x)]));
        for (int pad = width; pad < rowBytes; ++pad)
            bytes.append('\0');
    }
    return bytes;
}

QImage GrassTexture()
{
    // Lattices that repeat every picture, so the tiles join.
    constexpr int kPeriod = 8;
    const GradientNoise patches(83, kPeriod);
    const GradientNoise blades(89, kPeriod * 8);
    QImage image(TextureSize, TextureSize, QImage::Format_RGB32);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x)
        {
            const double u = double(x) / TextureSize;
            const double v = double(y) / TextureSize;
            const double broad = patches.Fractal(u * kPeriod, v * kPeriod, 0.5, 4);
            const double fine = blades.At(u * kPeriod * 8, v * kPeriod * 8, 0.5);
            const double t = std::clamp(0.5 + 0.6 * broad + 0.12 * fine, 0.0, 1.0);
            const double red = 118 + (150 - 118) * t;
            const double green = 164 + (190 - 164) * t;
            const double blue = 104 + (124 - 104) * t;
            image.setPixel(x, y, qRgb(static_cast<int>(std::lround(red)), static_cast<int>(std::lround(green)),
                                      static_cast<int>(std::lround(blue))));
        }
    return image;
}

} // namespace TerrainPictures
