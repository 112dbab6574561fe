// Draws the renderer's generated pictures into the asset folder:
//   Shaders/blue.png, Shaders/red.png, Shaders/magenta.png  round-edge lookup strips
//   Graphics/General/Grid.png                                the floor tile
//   Shaders/SSAOVectorTexture.png                            the occlusion kernel's random vectors
// Usage: renderimages <asset folder>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The round-edge strips are read along x by the band position t: 0 on the edge,
// 1 where the rounding meets the flat face.
constexpr int kStripWidth = 256;
constexpr int kStripHeight = 4;

// How far the normal has turned from the face towards the edge's averaged normal,
// for a quarter-circle fillet seen from one of its two faces.
double FilletBend(double t)
{
    const double quarter = std::acos(-1.0) / 4.0;
    return std::asin((1.0 - t) * std::sin(quarter)) / quarter;
}

// Light the crest of a rounded edge catches, added to the pixel's colour.
double CrestLight(double t)
{
    const double falloff = (t - 0.15) / 0.25;
    return 0.10 * std::exp(-falloff * falloff);
}

// A thin shade right on the edge, so two bricks of one colour stay apart.
double EdgeShade(double t)
{
    const double falloff = t / 0.07;
    return 0.30 * std::exp(-falloff * falloff);
}

int ToByte(double value)
{
    return std::clamp(static_cast<int>(std::lround(value * 255.0)), 0, 255);
}

QImage Strip(const std::function<QColor(double)>& colourAt)
{
    QImage image(kStripWidth, kStripHeight, QImage::Format_RGB32);
    for (int x = 0; x < kStripWidth; ++x)
    {
        const QColor colour = colourAt(x / double(kStripWidth - 1));
        for (int y = 0; y < kStripHeight; ++y)
            image.setPixelColor(x, y, colour);
    }
    return image;
}

// The floor tile covers one 1.6-unit cell and repeats its pattern twice across it:
// a light grey with a fine line at every half cell.
QImage GridTile()
{
    constexpr int kSize = 256;
    constexpr int kHalf = kSize / 2;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(214, 216, 219));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        const int start = repeat * kHalf;
        painter.fillRect(start, 0, 2, kSize, QColor(188, 191, 195));
        painter.fillRect(0, start, kSize, 2, QColor(188, 191, 195));
        painter.fillRect(start + 2, 0, 1, kSize, QColor(226, 228, 230));
        painter.fillRect(0, start + 2, kSize, 1, QColor(226, 228, 230));
    }
    return image;
}

// SplitMix64: small, and the same numbers on every platform and compiler, which
// the standard library's distributions do not promise.
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state;
};

// The occlusion shaders turn their sample kernel by one of these vectors per
// pixel, tiling the screen with the 4 x 4 picture; blur.frag averages each tile.
// The sixteen directions are spread evenly over the sphere (a spiral) so that no
// two pixels of a tile sample alike, then placed in the tile in a seeded order.
// Components are stored as v * 0.5 + 0.5.
constexpr int kVectorTile = 4;
constexpr std::uint64_t kVectorSeed = 0x5EED0A0Cull;

QImage RandomVectorTile()
{
    constexpr int kCount = kVectorTile * kVectorTile;
    SeededRandom random(kVectorSeed);
    const double turn = 2.0 * std::acos(-1.0);
    const double golden = turn * (1.0 - 1.0 / ((1.0 + std::sqrt(5.0)) / 2.0));
    const double start = random.Unit() * turn;
    std::array<std::array<double, 3>, kCount> vectors{};
    for (int i = 0; i < kCount; ++i)
    {
        const double z = 1.0 - (2.0 * i + 1.0) / kCount;
        const double across = std::sqrt(1.0 - z * z);
        const double angle = start + golden * i;
        vectors[i] = {across * std::cos(angle), across * std::sin(angle), z};
    }
    for (int i = kCount - 1; i > 0; --i)
        std::swap(vectors[i], vectors[static_cast<int>(random.Next() % static_cast<std::uint64_t>(i + 1))]);
    QImage image(kVectorTile, kVectorTile, QImage::Format_RGB32);
    for (int i = 0; i < kCount; ++i)
    {
        const auto& v = vectors[i];
        image.setPixel(i % kVectorTile, i / kVectorTile,
                       qRgb(ToByte(v[0] * 0.5 + 0.5), ToByte(v[1] * 0.5 + 0.5), ToByte(v[2] * 0.5 + 0.5)));
    }
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG"))
    {
        std::fprintf(stderr, "renderimages: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: renderimages <asset folder>\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const QImage blue = Strip([](double t) { return QColor(0, 0, ToByte(FilletBend(t))); });
    const QImage red = Strip([](double t) { return QColor(ToByte(CrestLight(t)), 0, 0); });
    const QImage magenta = Strip([](double t) {
        const int value = ToByte(EdgeShade(t));
        return QColor(value, 0, value);
    });
    const bool written = Save(blue, assets + "/Shaders/blue.png") && Save(red, assets + "/Shaders/red.png") &&
                         Save(magenta, assets + "/Shaders/magenta.png") &&
                         Save(GridTile(), assets + "/Graphics/General/Grid.png") &&
                         Save(RandomVectorTile(), assets + "/Shaders/SSAOVectorTexture.png");
    return written ? 0 : 1;
}
