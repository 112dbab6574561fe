/*
 * Builds the drawing part that places a picture in each row that has one. CreateDrawingDom walks
 * the rows and adds for each an anchor holding the cell corners, the picture's names, its fill and
 * its shape. The running number n ties these together: it picks the sheet row, the image id and
 * the vertical offset, and it must agree with the numbering in CollectRows and
 * CreateDrawingRelsDom. Lengths are in EMU, of which 12700 make one point.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Resources/XMLDOM.h"

namespace VARO {

namespace {

constexpr const char* kDrawingMain = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kDrawingRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kSpreadsheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr const char* kDrawing2010 = "http://schemas.microsoft.com/office/drawing/2010/main";
constexpr u32 kFirstPictureTop = 1038225;
// 838200 EMU are 66 points, the distance from one row's picture to the next.
constexpr u32 kRowStep = 838200;

// The returned pointer does not own the element: the parent keeps it alive, so it may be used for
// as long as the parent's tree exists.
XMLDOMNode* AddDrawingElement(XMLDOMNode& parent, const char* name, const char* text = nullptr)
{
    const RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    if (text)
        element->SetText(String(text));
    parent.AddChild(element.Get());
    return element.Get();
}

String DrawingNumber(u32 value)
{
    String text;
    text.Append(value);
    return text;
}

// Column and row indexes in a drawing anchor count from 0, so column 2 is the sheet's third
// column, C, and row n is the sheet's line n + 1, which leaves the first line free.
void AddCellCorner(XMLDOMNode& anchor, const char* corner, u32 row, const char* columnOffset, const char* rowOffset)
{
    XMLDOMNode* place = AddDrawingElement(anchor, corner);
    AddDrawingElement(*place, "xdr:col", "2");
    AddDrawingElement(*place, "xdr:colOff", columnOffset);
    AddDrawingElement(*place, "xdr:row")->SetText(DrawingNumber(row));
    AddDrawingElement(*place, "xdr:rowOff", rowOffset);
}

void AddPictureNames(XMLDOMNode& picture, u32 n, const String& itemNos)
{
    XMLDOMNode* names = AddDrawingElement(picture, "xdr:nvPicPr");
    XMLDOMNode* properties = AddDrawingElement(*names, "xdr:cNvPr");
    // Gives ids from 2 upward, unique among the pictures because n is.
    properties->SetAttribute(String("id"), DrawingNumber(n + 1));
    String name = itemNos;
    name.Append(" Screenshot");
    properties->SetAttribute(String("name"), name);
    properties->SetAttribute(String("descr"), itemNos);
    AddDrawingElement(*AddDrawingElement(*names, "xdr:cNvPicPr"), "a:picLocks")
        ->SetAttribute(String("noChangeAspect"), String("1"));
}

void AddPictureFill(XMLDOMNode& picture, u32 n)
{
    XMLDOMNode* fill = AddDrawingElement(picture, "xdr:blipFill");
    XMLDOMNode* blip = AddDrawingElement(*fill, "a:blip");
    blip->SetAttribute(String("xmlns:r"), String(kDrawingRelationships));
    blip->SetAttribute(String("xmlns:a"), String(kDrawingMain));
    // Must equal the relationship Id that CreateDrawingRelsDom writes for the same n; a mismatch
    // leaves the picture without its image.
    String id("image");
    id.Append(n);
    blip->SetAttribute(String("r:embed"), id);
    XMLDOMNode* extension = AddDrawingElement(*AddDrawingElement(*blip, "a:extLst"), "a:ext");
    extension->SetAttribute(String("uri"), String("{28A0092B-C50C-407E-A947-70E740481C1C}"));
    XMLDOMNode* dpi = AddDrawingElement(*extension, "a14:useLocalDpi");
    dpi->SetAttribute(String("xmlns:a14"), String(kDrawing2010));
    dpi->SetAttribute(String("val"), String("0"));
    XMLDOMNode* stretch = AddDrawingElement(*fill, "a:stretch");
    stretch->SetAttribute(String("xmlns:a"), String(kDrawingMain));
    AddDrawingElement(*stretch, "a:fillRect");
}

void AddPictureShape(XMLDOMNode& picture, u32 top)
{
    XMLDOMNode* shape = AddDrawingElement(picture, "xdr:spPr");
    XMLDOMNode* transform = AddDrawingElement(*shape, "a:xfrm");
    transform->SetAttribute(String("xmlns:a"), String(kDrawingMain));
    XMLDOMNode* offset = AddDrawingElement(*transform, "a:off");
    offset->SetAttribute(String("x"), String("3448050"));
    offset->SetAttribute(String("y"), DrawingNumber(top));
    XMLDOMNode* extent = AddDrawingElement(*transform, "a:ext");
    extent->SetAttribute(String("cx"), String("813600"));
    extent->SetAttribute(String("cy"), String("813600"));
    XMLDOMNode* geometry = AddDrawingElement(*shape, "a:prstGeom");
    geometry->SetAttribute(String("xmlns:a"), String(kDrawingMain));
    geometry->SetAttribute(String("prst"), String("rect"));
    AddDrawingElement(*geometry, "a:avLst");
}

} // namespace

RefPointer<XMLDOM> ExportBOMCommand::CreateDrawingDom(Rows rows)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("xdr:wsDr"));
    document->SetAttribute(String("xmlns:a"), String(kDrawingMain));
    document->SetAttribute(String("xmlns:r"), String(kDrawingRelationships));
    document->SetAttribute(String("xmlns:xdr"), String(kSpreadsheetDrawing));
    for (u32 n = 1; n <= rows.GetSize(); ++n)
    {
        // A row without a picture is anchored nowhere, so nothing names a missing member.
        if (rows[n - 1].imagePath.IsEmpty())
            continue;
        XMLDOMNode* anchor = AddDrawingElement(*document, "xdr:twoCellAnchor");
        // With oneCell the picture moves with its cell but is not resized with it.
        anchor->SetAttribute(String("editAs"), String("oneCell"));
        AddCellCorner(*anchor, "xdr:from", n, "0", "0");
        // Both corners name the same row and column, so the picture is anchored within one cell.
        AddCellCorner(*anchor, "xdr:to", n, "755650", "812800");
        XMLDOMNode* picture = AddDrawingElement(*anchor, "xdr:pic");
        AddPictureNames(*picture, n, rows[n - 1].itemNos);
        AddPictureFill(*picture, n);
        // For n = 3 this gives 1038225 + 2 * 838200 = 2714625. Skipped rows still count, so later
        // pictures keep their places.
        AddPictureShape(*picture, kFirstPictureTop + kRowStep * (n - 1));
        AddDrawingElement(*anchor, "xdr:clientData");
    }
    return document;
}

} // namespace VARO
