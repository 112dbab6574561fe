/*
 * Turns the image description XML into a map from dotted names to a picture file and a rectangle,
 * which the tests compare with the sheets. ReadImageDescriptions parses the document, and ReadNode
 * then walks the tree depth first, handing each child its parent's name, file and absolute box. A
 * failed read or parse sets error and returns false before the map is touched.
 */
#include "SkinImagesTestSupport.h"

#include "Base/AString.h"
#include "Base/String.h"
#include "Resources/XMLDOM.h"

#include <QFile>

#include <cstdio>

namespace SkinImagesTest {

namespace {

using VARO::XMLDOMNode;

QString ToQString(const VARO::String& text)
{
    const VARO::AString utf8 = text.ToUTF8();
    return QString::fromUtf8(utf8.GetData(), utf8.GetLength());
}

// Left, top, right, bottom.
struct Box
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};

bool ParseFour(const XMLDOMNode& node, const char* attribute, int values[4])
{
    VARO::String text;
    if (!node.GetAttribute(VARO::String(attribute), text))
        return false;
    const QByteArray bytes = ToQString(text).toLatin1();
    // "%*c" skips one character of any kind, so "1,2,3,4" yields four numbers. A failed parse may
    // leave some values overwritten, so they count only when this returns true.
    return std::sscanf(bytes.constData(), "%d%*c%d%*c%d%*c%d", &values[0], &values[1], &values[2],
                       &values[3]) == 4;
}

void ReadNode(const XMLDOMNode& node, const QString& parentName, const QString& parentFile, const Box& parent,
              std::map<std::string, DeclaredImage>& images)
{
    QString file = parentFile;
    VARO::String fileAttribute;
    if (node.GetAttribute(VARO::String("file"), fileAttribute))
        file = ToQString(fileAttribute);

    Box box;
    int values[4];
    if (ParseFour(node, "subRect", values))
        box = {values[0], values[1], values[2], values[3]};
    else if (ParseFour(node, "subPosSize", values))
        box = {values[0], values[1], values[0] + values[2], values[1] + values[3]};
    // A parent corner at (100, 50) and a subPosSize of 10,20,30,40 give left 110, top 70, right
    // 140 and bottom 110.
    box.left += parent.left;
    box.top += parent.top;
    box.right += parent.left;
    box.bottom += parent.top;
    // A top-level node without a rectangle stays empty here, because the root box has no size
    // either; it is not declared but still passes its name and file on.
    if (box.IsEmpty())
    {
        box.right = box.left + (parent.right - parent.left);
        box.bottom = box.top + (parent.bottom - parent.top);
    }

    const QString tag = ToQString(node.GetName());
    const QString name = parentName.isEmpty() ? tag : parentName + QLatin1Char('.') + tag;
    // Box ends are exclusive and QRect's corner points inclusive, hence the minus 1. A repeated
    // name replaces the earlier entry.
    if (!file.isEmpty() && !box.IsEmpty())
        images[name.toStdString()] = {
            file, QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1))};
    for (const auto& child : node.GetChildren())
        ReadNode(*child, name, file, box, images);
}

} // namespace

bool ReadImageDescriptions(std::map<std::string, DeclaredImage>& images, QString& error)
{
    QFile file(AssetPath(QStringLiteral("Graphics/imagedescriptions.xml")));
    if (!file.open(QIODevice::ReadOnly))
    {
        error = QStringLiteral("cannot read the image descriptions");
        return false;
    }
    const QByteArray bytes = file.readAll();
    VARO::XMLDOM document;
    if (!document.Parse(VARO::AString(bytes.constData(), static_cast<VARO::u32>(bytes.size()))))
    {
        error = QStringLiteral("the image descriptions are no XML document");
        return false;
    }
    for (const auto& child : document.GetChildren())
        ReadNode(*child, QString(), QString(), Box(), images);
    return true;
}

} // namespace SkinImagesTest
