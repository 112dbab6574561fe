#pragma once

#include <QColor>
#include <QFont>

// The one palette every generated picture draws from: a light, flat surface,
// a single calm blue accent and a few neutral greys. Semantic colours (warning,
// danger) appear only where a picture means exactly that.
namespace SkinStyle {

inline QColor Accent()
{
    return QColor(42, 120, 194);
}
inline QColor AccentDark()
{
    return QColor(28, 90, 152);
}
inline QColor AccentTint()
{
    return QColor(226, 237, 249);
}
inline QColor AccentPressed()
{
    return QColor(201, 221, 243);
}

inline QColor Surface()
{
    return QColor(255, 255, 255);
}
inline QColor Background()
{
    return QColor(243, 245, 248);
}
inline QColor Caption()
{
    return QColor(231, 236, 242);
}
inline QColor Border()
{
    return QColor(190, 199, 210);
}
inline QColor BorderLight()
{
    return QColor(218, 223, 230);
}
inline QColor Ink()
{
    return QColor(38, 47, 58);
}
inline QColor Muted()
{
    return QColor(138, 148, 160);
}
inline QColor DisabledFill()
{
    return QColor(240, 242, 245);
}
inline QColor DisabledInk()
{
    return QColor(184, 191, 200);
}
inline QColor Shadow()
{
    return QColor(20, 30, 45);
}

inline QColor Warning()
{
    return QColor(226, 160, 48);
}
inline QColor Danger()
{
    return QColor(208, 72, 72);
}
inline QColor DangerTint()
{
    return QColor(251, 233, 233);
}

inline QColor WithAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Inter for text, DejaVu Sans where Inter is not installed.
inline QFont UiFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace SkinStyle
