/*
 * Lays out text with Qt and paints it into a caller's pixel buffer. QtTextEngine::Layout turns the
 * platform font into a QFont and builds a QtTextFrame, which splits the text at newlines and
 * arranges the paragraphs at once. Arrange sets both the line measurements and the positions Draw
 * paints at, so SetBox, which runs it again, changes both together. TextEngine::Get hands out the
 * installed engine or, without one, a shared QtTextEngine.
 */
#include "Platform/Qt/QtTextEngine.h"

#include "Platform/Qt/FontPlatform.h"
#include "Platform/Qt/QtStrings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>
#include <vector>

namespace VARO {

namespace {

// Not owned: an installed engine has to live until it is replaced.
TextEngine* installedEngine = nullptr;

QFont MakeQFont(const FontPlatform& font)
{
    QFont qfont;
    qfont.setFamilies({ToQString(font.GetFamily()), QString::fromLatin1(FontPlatform::kDefaultFamily)});
    // Qt needs a pixel size above zero, so a size of 0.4, which rounds to 0, becomes 1.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.GetSize()))));
    qfont.setBold(font.IsBold());
    qfont.setItalic(font.IsItalic());
    qfont.setKerning(true);
    qfont.setStyleStrategy(QFont::PreferAntialias);
    return qfont;
}

Qt::Alignment QtAlignment(TextEngine::Alignment alignment)
{
    switch (alignment)
    {
    case TextEngine::kRight:
        return Qt::AlignRight;
    case TextEngine::kCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// One paragraph per QTextLayout; lines stacked without leading.
class QtTextFrame : public TextFrame
{
public:
    QtTextFrame(const QString& text, const QFont& qfont, const Color& textColor,
                TextEngine::Alignment textAlignment, u32 widthLimit, bool truncate)
        : font(qfont), color(textColor), alignment(textAlignment)
    {
        const QFontMetricsF metrics(font);
        // A width of 0 means unlimited, which also turns off eliding below.
        const qreal limit = widthLimit == 0 ? kNoLimit : static_cast<qreal>(widthLimit);
        // Taken by value because eliding replaces it. Empty paragraphs are kept: "a\n\nb" gives
        // three layouts.
        for (QString paragraph : text.split(QLatin1Char('\n')))
        {
            if (truncate && widthLimit != 0)
                paragraph = metrics.elidedText(paragraph, Qt::ElideRight, limit);
            auto layout = std::make_unique<QTextLayout>(paragraph, font);
            QTextOption option(QtAlignment(alignment));
            // An elided paragraph already fits, so wrapping is off to keep it on one line.
            option.setWrapMode(truncate ? QTextOption::NoWrap : QTextOption::WordWrap);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layouts.push_back(std::move(layout));
        }
        Arrange(limit);
    }

    const BasicArray<TextLine>& GetLines() const override { return lines; }

    // The height is not used. Unlike in the constructor, 0 is not read as unlimited here, and
    // paragraphs elided at construction keep their shortened text whatever the new width.
    void SetBox(float width, float) override { Arrange(static_cast<qreal>(width)); }

    void Draw(u8* pixels, u32 width, u32 height, u32 rowBytes, float x, float y) const override
    {
        // The image wraps the caller's memory without copying, so painting lands directly in
        // pixels and blends over what is there. The buffer must hold height rows of rowBytes each.
        QImage image(pixels, static_cast<int>(width), static_cast<int>(height),
                     static_cast<qsizetype>(rowBytes), QImage::Format_RGBA8888_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(QColor::fromRgbF(color.r, color.g, color.b, color.a));
        // One origin serves all paragraphs, since Arrange already stored each line's distance from
        // the top of the frame.
        for (const auto& layout : layouts)
            layout->draw(&painter, QPointF(x, y));
    }

private:
    static constexpr qreal kNoLimit = 1.0e7;

    // Breaks every paragraph into lines of at most `limit` and stacks them;
    // each line takes ascent + descent + 0.7.
    void Arrange(qreal limit)
    {
        lines.Clear();
        // Runs on across paragraphs. With ascent 12 and descent 3 each line takes 15.7, so the
        // lines start at 0, 15.7 and 31.4.
        qreal top = 0.0;
        for (const auto& layout : layouts)
        {
            // Drops the lines of the previous width, so that the same layout can be broken again.
            layout->clearLayout();
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
            {
                // Setting the width is what breaks the line, so the measurements are read only
                // after it.
                line.setLineWidth(limit);
                line.setPosition(QPointF(0.0, top));
                TextLine measured;
                // The width the text really takes, not the limit it was given.
                measured.width = static_cast<float>(line.naturalTextWidth());
                measured.ascent = static_cast<float>(line.ascent());
                measured.descent = static_cast<float>(line.descent());
                lines.Append(measured);
                top += line.ascent() + line.descent() + 0.7;
            }
            layout->endLayout();
        }
    }

    QFont font;
    Color color;
    TextEngine::Alignment alignment;
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    BasicArray<TextLine> lines;
};

} // namespace

std::unique_ptr<TextFrame> QtTextEngine::Layout(const String& text, const FontPlatform& font,
                                                Alignment alignment, u32 width, bool truncate)
{
    // The colour travels separately because a QFont carries none.
    return std::make_unique<QtTextFrame>(ToQString(text), MakeQFont(font), font.GetColor(), alignment, width,
                                         truncate);
}

TextEngine& TextEngine::Get()
{
    static QtTextEngine platformEngine;
    return installedEngine != nullptr ? *installedEngine : platformEngine;
}

void TextEngine::Install(TextEngine* engine)
{
    // Null brings back the shared engine in Get.
    installedEngine = engine;
}

} // namespace VARO
