/*
 * Turns a flat list of dotted region names into one element tree per sheet and writes the trees as
 * XML. Write builds all the trees before it opens the output, so a name clash leaves an existing
 * file untouched. Insert grows a tree one name component at a time through Element::Child, and
 * WriteElement later walks it depth first, parents before children.
 */
#include "SkinImages/ImageDescriptionWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// A node is either a leaf with a region or a group with children; Insert refuses any name that
// would make it both. The region pointer refers into the caller's vector, which must stay
// unchanged until writing is done.
struct Element
{
    QString tag;
    const SkinRegion* region = nullptr;
    // Held by pointer so that an Element* returned by Child stays valid when this vector grows.
    std::vector<std::unique_ptr<Element>> children;

    // Children keep the order in which their tags first appear, which is also their order in the
    // XML.
    Element* Child(const QString& childTag)
    {
        for (const auto& child : children)
            if (child->tag == childTag)
                return child.get();
        children.push_back(std::make_unique<Element>());
        children.back()->tag = childTag;
        return children.back().get();
    }
};

bool Insert(Element& sheet, const SkinRegion& region, QString& error)
{
    Element* element = &sheet;
    const QStringList components = QString::fromStdString(region.name).split(QLatin1Char('.'));
    for (const QString& component : components)
    {
        // Catches a leaf met on the way down: with "A" already stored, "A.B" stops here. The
        // opposite order, "A.B" before "A", is caught after the loop.
        if (element->region)
        {
            error = QStringLiteral("the region %1 is also a group").arg(element->tag);
            return false;
        }
        element = element->Child(component);
    }
    if (element->region || !element->children.empty())
    {
        error = QStringLiteral("the name %1 is declared twice or is a group")
                    .arg(QString::fromStdString(region.name));
        return false;
    }
    element->region = &region;
    return true;
}

void WriteElement(QXmlStreamWriter& xml, const Element& element)
{
    xml.writeStartElement(element.tag);
    if (element.region)
    {
        const QRect& rect = element.region->rect;
        xml.writeAttribute(
            QStringLiteral("subPosSize"),
            QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
    }
    for (const auto& child : element.children)
        WriteElement(xml, *child);
    xml.writeEndElement();
}

} // namespace

bool ImageDescriptionWriter::Write(const QString& path, const std::vector<SkinSheetInfo>& sheets,
                                   const std::vector<SkinRegion>& regions, QString& error)
{
    std::vector<Element> roots(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        roots[i].tag = QString::fromLatin1(sheets[i].element);
        for (const SkinRegion& region : regions)
            if (region.sheet == sheets[i].sheet && !Insert(roots[i], region, error))
                return false;
    }

    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
    {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("images"));
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        xml.writeStartElement(roots[i].tag);
        xml.writeAttribute(QStringLiteral("file"), QString::fromLatin1(sheets[i].file));
        for (const auto& child : roots[i].children)
            WriteElement(xml, *child);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // QSaveFile replaces the target only on commit; when the XML writer has failed, commit is
    // skipped and the old file remains.
    if (xml.hasError() || !file.commit())
    {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
