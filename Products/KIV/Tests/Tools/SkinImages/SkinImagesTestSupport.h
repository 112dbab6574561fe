#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <map>
#include <string>

namespace SkinImagesTest {

inline QString AssetPath(const QString& relative)
{
    return QStringLiteral(KIVMAKER_ASSETS) + QLatin1Char('/') + relative;
}

inline QString ApplicationPath(const QString& name)
{
    return QStringLiteral(KIVMAKER_APPLICATION) + QLatin1Char('/') + name;
}

inline QImage LoadAsset(const QString& relative)
{
    return QImage(AssetPath(relative)).convertToFormat(QImage::Format_ARGB32);
}

// The share of a rectangle's pixels that are not fully transparent.
inline double VisibleShare(const QImage& image, const QRect& rect)
{
    int visible = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++visible;
    return double(visible) / (rect.width() * rect.height());
}

// A picture counts as drawn when a tenth of it shows; the smallest glyph
// buttons cover more than that.
constexpr double kDrawnShare = 0.10;

// One name of the image descriptions as the program's image loader declares
// it: its picture file below the asset folder and its rectangle there.
struct DeclaredImage
{
    QString file;
    QRect rect;
};

// Reads "Graphics/imagedescriptions.xml" with the program's XML reader and
// declares its names by the image loader's rules: nested element names joined
// by ".", "file" inherited, rectangles relative to the parent's rectangle and,
// when empty, as large as the parent's.
bool ReadImageDescriptions(std::map<std::string, DeclaredImage>& images, QString& error);

} // namespace SkinImagesTest
