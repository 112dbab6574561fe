/*
 * Builds the package's fixed XML parts and the drawing's relationships, and renders the row
 * pictures to PNG. The parts refer to each other by path and relationship id: the root
 * relationships lead to the workbook, the workbook's to the sheet, strings and calculation chain,
 * the sheet's to the drawing and the drawing's to the images. The paths must match the member
 * names that WriteMembers and CollectRows use, so a renamed member has to change in both places.
 * SaveImage is used earlier, while the rows are collected.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Base/Bitmap/Bitmap.h"
#include "Base/Geometry/Vector2.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Palettes/ModelControl.h"
#include "Platform/Qt/ImageEncoder.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

#include <cmath>
#include <vector>

namespace VARO {

namespace {

constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kOfficeDocumentRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kSpreadsheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parent keeps the new element alive, so the returned pointer does not own it and serves to
// add children.
XMLDOMNode* AddPackageElement(XMLDOMNode& parent, const char* name,
                              std::initializer_list<std::pair<const char*, String>> attributes)
{
    const RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    for (const auto& [attribute, value] : attributes)
        element->SetAttribute(String(attribute), value);
    parent.AddChild(element.Get());
    return element.Get();
}

// Some pixel of the straight-alpha blue, green, red, alpha picture is not fully transparent.
bool ShowsAnything(const std::vector<u8>& pixels)
{
    // Alpha is the fourth byte of each pixel, so two pixels are tested at offsets 3 and 7. An
    // empty buffer gives false.
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
    {
        if (pixels[alpha] != 0)
            return true;
    }
    return false;
}

String RelationshipType(const char* kind)
{
    String type(kOfficeDocumentRelationshipTypes);
    type.Append(kind);
    return type;
}

void AddContentType(XMLDOMNode& types, const char* element, const char* keyName, const char* key,
                    const char* contentType)
{
    AddPackageElement(types, element, {{keyName, String(key)}, {"ContentType", String(contentType)}});
}

} // namespace

RefPointer<XMLDOM> ExportBOMCommand::CreateRelsDom()
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("Relationships"));
    document->SetAttribute(String("xmlns"), String(kPackageRelationships));
    AddPackageElement(*document, "Relationship",
                      {{"Id", String("rId1")},
                       {"Type", RelationshipType("officeDocument")},
                       {"Target", String("xl/workbook.xml")}});
    return document;
}

// A Default entry types members by extension, an Override one member by its absolute path. The
// rels and png members rely on the defaults; a new kind of XML part needs its own Override, or it
// would count as plain application/xml.
RefPointer<XMLDOM> ExportBOMCommand::CreateContentTypesDom()
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("Types"));
    document->SetAttribute(String("xmlns"), String(kContentTypes));
    AddContentType(*document, "Default", "Extension", "xml", "application/xml");
    AddContentType(*document, "Default", "Extension", "rels",
                   "application/vnd.openxmlformats-package.relationships+xml");
    AddContentType(*document, "Default", "Extension", "png", "image/png");
    AddContentType(*document, "Override", "PartName", "/xl/workbook.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    AddContentType(*document, "Override", "PartName", "/xl/worksheets/sheet1.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    AddContentType(*document, "Override", "PartName", "/xl/sharedStrings.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
    AddContentType(*document, "Override", "PartName", "/xl/calcChain.xml",
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml");
    AddContentType(*document, "Override", "PartName", "/xl/drawings/drawing1.xml",
                   "application/vnd.openxmlformats-officedocument.drawing+xml");
    return document;
}

// The ids need to be unique, not in order. rId1 is the one that CreateWorkbookDom names for its
// sheet.
RefPointer<XMLDOM> ExportBOMCommand::CreateWorkbookRelsDom()
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("Relationships"));
    document->SetAttribute(String("xmlns"), String(kPackageRelationships));
    AddPackageElement(*document, "Relationship",
                      {{"Id", String("rId2")},
                       {"Type", RelationshipType("sharedStrings")},
                       {"Target", String("sharedStrings.xml")}});
    AddPackageElement(*document, "Relationship",
                      {{"Id", String("rId1")},
                       {"Type", RelationshipType("worksheet")},
                       {"Target", String("worksheets/sheet1.xml")}});
    AddPackageElement(*document, "Relationship",
                      {{"Id", String("rId3")},
                       {"Type", RelationshipType("calcChain")},
                       {"Target", String("calcChain.xml")}});
    return document;
}

RefPointer<XMLDOM> ExportBOMCommand::CreateWorkbookDom()
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("workbook"));
    document->SetAttribute(String("xmlns"), String(kSpreadsheetMain));
    document->SetAttribute(String("xmlns:r"), String(kRelationshipsNamespace));
    XMLDOMNode* sheets = AddPackageElement(*document, "sheets", {});
    // The r:id is looked up in xl/_rels/workbook.xml.rels, where rId1 leads to
    // worksheets/sheet1.xml.
    AddPackageElement(*sheets, "sheet",
                      {{"name", String("Sheet1")}, {"sheetId", String("1")}, {"r:id", String("rId1")}});
    AddPackageElement(*document, "calcPr", {{"calcId", String("125725")}});
    return document;
}

// Relationship ids are local to the part that owns the rels member, so this rId1 does not clash
// with the workbook's. The target is relative to xl/worksheets, hence the step up.
RefPointer<XMLDOM> ExportBOMCommand::CreateSheetRelsDom()
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("Relationships"));
    document->SetAttribute(String("xmlns"), String(kPackageRelationships));
    AddPackageElement(*document, "Relationship",
                      {{"Id", String("rId1")},
                       {"Type", RelationshipType("drawing")},
                       {"Target", String("../drawings/drawing1.xml")}});
    return document;
}

RefPointer<XMLDOM> ExportBOMCommand::CreateDrawingRelsDom(Rows rows)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("Relationships"));
    document->SetAttribute(String("xmlns"), String(kPackageRelationships));
    for (u32 n = 1; n <= rows.GetSize(); ++n)
    {
        const String& member = rows[n - 1].imagePath;
        // A row without a picture has no relationship, so none points at a missing member.
        if (member.GetLength() < 2)
            continue;
        // Uses the same n as CreateDrawingDom, whose r:embed looks up this id.
        String id("image");
        id.Append(n);
        String target("..");
        // Swaps the leading "xl" for "..", as targets are relative to xl/drawings:
        // xl/media/image3.png becomes ../media/image3.png. The length test above keeps the
        // subtraction from wrapping below zero.
        target.Append(String(member, 2, member.GetLength() - 2));
        AddPackageElement(*document, "Relationship",
                          {{"Id", id}, {"Type", RelationshipType("image")}, {"Target", target}});
    }
    return document;
}

bool ExportBOMCommand::SaveImage(Directory* package, const String& member, const Vector2& size,
                                 ModelControl* control)
{
    // Written as a negated test so that NaN sizes are refused too; width and height are then at
    // least 1 after truncation.
    if (!package || !control || !(size.x >= 1.0f && size.y >= 1.0f))
        return false;
    const u32 width = static_cast<u32>(std::trunc(size.x));
    const u32 height = static_cast<u32>(std::trunc(size.y));
    // Widened first, so the product is formed in size_t and not in u32. 128 by 128 pixels take
    // 65536 bytes.
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height * 4);
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // On a little-endian machine this format lies in memory as blue, green, red, alpha, the order
    // that ShowsAnything expects.
    bitmap.format = PixelFormats::A8R8G8B8;
    bitmap.pitch = static_cast<s32>(width * 4);
    // Bitmap and surface both point into this buffer, so it must outlive their use, and the
    // encoder sees the changes made in place.
    bitmap.data = pixels.data();
    if (!control->RenderToBitmap(bitmap, nullptr))
        return false;
    // Drawn onto a white clear colour: the edges still hold some of it.
    ImageEncoder::SeparateFromBackground(pixels.data(), width, height, width * 4, 255, 255, 255);
    // A control whose brick could not be shown draws only the clear colour: a picture of
    // nothing is no picture of the brick.
    if (!ShowsAnything(pixels))
        return false;
    KIVResources::Surface surface;
    surface.width = width;
    surface.height = height;
    surface.bytesPerRow = width * 4;
    surface.pixels = pixels.data();
    // The background separation has left straight alpha in the pixels, and the encoder has to be
    // told so.
    surface.straightAlpha = true;
    const RefPointer<DataStreamWithDataRef> png = KIVResources::EncodePNG(surface);
    if (!png)
        return false;
    const RefPointer<File> file = package->OpenFile(member, ModeRead | ModeWrite, true, nullptr);
    // Emptying the file first keeps the tail of a longer earlier picture from staying behind. A
    // failing step gives false, and the row then names no picture.
    return file && file->SetSize(0) && file->WriteAt(0, png->GetSize(), png->GetData(), nullptr);
}

} // namespace VARO
