/*
 * Builds three XML parts of a SpreadsheetML workbook for a bill of materials: the worksheet, the
 * shared string table and the calculation chain. Text cells hold no text themselves; each stores
 * an index that GetSharedStringIndex hands out, so the sheet has to be built before the string
 * table is written from the collected strings. The string list, its lookup map and the use counter
 * are state of the command and are cleared together. Sheet and calculation chain both derive the
 * total's cell from the row count, so a change to the row layout has to be made in both.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Resources/XMLDOM.h"

namespace VARO {

namespace {

constexpr const char* kSheetMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kSheetRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr const char* kSpreadsheetExtensionsAC = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";
constexpr const char* kColumnTitles[] = {"Brick", "Name", "Picture", "Part", "Color code", "Quantity"};

// The new node is returned as a plain pointer although the local reference ends here, so callers
// rely on the parent's child list to keep it alive. They must not use it after the parent is gone.
XMLDOMNode* AddSheetElement(XMLDOMNode& parent, const char* name)
{
    const RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    parent.AddChild(element.Get());
    return element.Get();
}

// Joins column letter and one-based row, so 'F' and 5 give "F5". The column is a single character,
// which limits this to A through Z.
String CellReference(char column, u32 row)
{
    String reference;
    reference.Append(column);
    reference.Append(row);
    return reference;
}

String Decimal(u32 value)
{
    String text;
    text.Append(value);
    return text;
}

bool IsLowSurrogateUnit(UniChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsHighSurrogateUnit(UniChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// What a worksheet cell can hold: the characters XML cannot carry are left out.
String CellText(const String& text)
{
    String kept;
    const u32 length = text.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        const UniChar unit = text.GetAt(i);
        // A valid surrogate pair is kept whole: 0xD83D followed by 0xDE00 passes both units, and
        // the extra ++i keeps the low half from being looked at again. The i + 1 < length test
        // comes before the read, so a high half at the very end is not paired with anything.
        if (IsHighSurrogateUnit(unit) && i + 1 < length && IsLowSurrogateUnit(text.GetAt(i + 1)))
        {
            kept.Append(unit);
            kept.Append(text.GetAt(++i));
            continue;
        }
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows.
        const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        // Any surrogate that gets here has no partner, since pairs were taken above, and is
        // dropped along with 0xFFFE and 0xFFFF.
        if (control || unit == 0xFFFE || unit == 0xFFFF || IsHighSurrogateUnit(unit) || IsLowSurrogateUnit(unit))
            continue;
        kept.Append(unit);
    }
    return kept;
}

// A text whose blanks at the ends or line breaks would be lost unless the reader is told
// to keep them.
bool NeedsPreservedSpace(const String& text)
{
    const u32 length = text.GetLength();
    // Must come before the end checks, because length - 1 would wrap around for an empty text.
    if (length == 0)
        return false;
    if (String::IsWhitespace(text.GetAt(0)) || String::IsWhitespace(text.GetAt(length - 1)))
        return true;
    for (u32 i = 0; i < length; ++i)
    {
        if (text.GetAt(i) == u'\n' || text.GetAt(i) == u'\r')
            return true;
    }
    return false;
}

// Numbers go straight into the cell's v element without a t attribute, as a cell without a type is
// read as a number.
void AddValueCell(XMLDOMNode& row, char column, u32 rowNumber, u32 value)
{
    XMLDOMNode* cell = AddSheetElement(row, "c");
    cell->SetAttribute(String("r"), CellReference(column, rowNumber));
    AddSheetElement(*cell, "v")->SetText(Decimal(value));
}

void AddTextCell(ExportBOMCommand& command, XMLDOMNode& row, char column, u32 rowNumber, const String& text)
{
    const String kept = CellText(text);
    // Tested after filtering, so a text made up only of dropped characters also yields no cell.
    // Returning here also keeps the empty text out of the shared strings and their count.
    if (kept.IsEmpty())
        return;
    XMLDOMNode* cell = AddSheetElement(row, "c");
    cell->SetAttribute(String("r"), CellReference(column, rowNumber));
    // Type "s" makes the reader take the v value as an index into the shared string table instead
    // of as a number.
    cell->SetAttribute(String("t"), String("s"));
    AddSheetElement(*cell, "v")->SetText(Decimal(command.GetSharedStringIndex(kept)));
}

XMLDOMNode* AddRow(XMLDOMNode& sheetData, u32 rowNumber)
{
    XMLDOMNode* row = AddSheetElement(sheetData, "row");
    row->SetAttribute(String("r"), Decimal(rowNumber));
    // Columns 1 to 6 are A to F, one for each entry of kColumnTitles; a further column needs this
    // span and the 'F' references changed too.
    row->SetAttribute(String("spans"), String("1:6"));
    return row;
}

void AddSheetViews(XMLDOMNode& worksheet)
{
    XMLDOMNode* view = AddSheetElement(*AddSheetElement(worksheet, "sheetViews"), "sheetView");
    view->SetAttribute(String("tabSelected"), String("1"));
    view->SetAttribute(String("workbookViewId"), String("0"));
    XMLDOMNode* pane = AddSheetElement(*view, "pane");
    // Freezes one row, the header, so the scrolling pane below begins at A2.
    pane->SetAttribute(String("ySplit"), String("1"));
    pane->SetAttribute(String("topLeftCell"), String("A2"));
    pane->SetAttribute(String("activePane"), String("bottomLeft"));
    pane->SetAttribute(String("state"), String("frozen"));
    XMLDOMNode* selection = AddSheetElement(*view, "selection");
    selection->SetAttribute(String("pane"), String("bottomLeft"));
    selection->SetAttribute(String("activeCell"), String("A1"));
    selection->SetAttribute(String("sqref"), String("A1"));
}

// Columns are counted from 1 here, and min equal to max limits the width to that one column: "2"
// is B, the Name column, and "5" is E, the Color code column.
void AddColumn(XMLDOMNode& cols, const char* index, const char* width)
{
    XMLDOMNode* col = AddSheetElement(cols, "col");
    col->SetAttribute(String("min"), String(index));
    col->SetAttribute(String("max"), String(index));
    col->SetAttribute(String("width"), String(width));
    col->SetAttribute(String("bestFit"), String("1"));
}

} // namespace

u32 ExportBOMCommand::GetSharedStringIndex(const String& text)
{
    // Counts every use, repeated texts included, while the list grows only for new ones. Asking
    // for "Red", "Blue", "Red" returns 0, 1, 0 and leaves a count of 3 with 2 strings stored.
    ++sharedStringCount;
    if (const u32* index = sharedStringIndex.Lookup(text))
        return *index;
    // The size before the append is the position the text will get, so the index has to be taken
    // first.
    const u32 index = sharedStrings.GetSize();
    sharedStrings.Append(text);
    sharedStringIndex.Insert(text, index);
    return index;
}

// The three belong together: an index left in the map after the list is emptied would point at a
// missing or different string.
void ExportBOMCommand::ClearSharedStrings()
{
    sharedStrings.Clear();
    sharedStringIndex.Clear();
    sharedStringCount = 0;
}

// Row 1 is the header, entry i goes to row i + 2 and the total follows the last entry. With 3
// entries the data fills rows 2 to 4, the total sits in row 5, the dimension is A1:F5 and the
// formula is SUM(F2:F4). The children are added in the order the worksheet schema demands:
// dimension, sheetViews, cols, sheetData, drawing.
RefPointer<XMLDOM> ExportBOMCommand::CreateSheetDom(ExportBOMCommand& command, Rows rows)
{
    const u32 count = rows.GetSize();
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("worksheet"));
    document->SetAttribute(String("xmlns"), String(kSheetMainNamespace));
    document->SetAttribute(String("xmlns:r"), String(kSheetRelationshipsNamespace));
    document->SetAttribute(String("xmlns:mc"), String(kMarkupCompatibility));
    // A prefix listed as ignorable must be declared in the document, which is why the x14ac
    // namespace follows although no element here uses it.
    document->SetAttribute(String("mc:Ignorable"), String("x14ac"));
    document->SetAttribute(String("xmlns:x14ac"), String(kSpreadsheetExtensionsAC));
    String dimension("A1:");
    dimension.Append(CellReference('F', count + 2));
    AddSheetElement(*document, "dimension")->SetAttribute(String("ref"), dimension);
    AddSheetViews(*document);
    XMLDOMNode* cols = AddSheetElement(*document, "cols");
    AddColumn(*cols, "2", "32");
    AddColumn(*cols, "5", "25");

    XMLDOMNode* sheetData = AddSheetElement(*document, "sheetData");
    XMLDOMNode* header = AddRow(*sheetData, 1);
    char column = 'A';
    // Walks the letters along with the titles, so the order of kColumnTitles decides the columns
    // and must match the letters used for the entries below.
    for (const char* title : kColumnTitles)
        AddTextCell(command, *header, column++, 1, String(title));
    for (u32 index = 0; index < count; ++index)
    {
        const SheetRow_t& entry = rows[index];
        const u32 rowNumber = index + 2;
        XMLDOMNode* row = AddRow(*sheetData, rowNumber);
        row->SetAttribute(String("ht"), String("66"));
        // Marks the height as set by hand, so the reader keeps it instead of fitting the row to
        // its text.
        row->SetAttribute(String("customHeight"), String("1"));
        AddTextCell(command, *row, 'A', rowNumber, entry.itemNos);
        AddTextCell(command, *row, 'B', rowNumber, entry.designName);
        // Column C, titled Picture, is passed over: no cell is written for it.
        AddValueCell(*row, 'D', rowNumber, entry.designID);
        AddTextCell(command, *row, 'E', rowNumber, entry.colorCodes);
        AddValueCell(*row, 'F', rowNumber, entry.quantity);
    }
    XMLDOMNode* total = AddRow(*sheetData, count + 2);
    AddTextCell(command, *total, 'A', count + 2, String("Total:"));
    XMLDOMNode* sum = AddSheetElement(*total, "c");
    sum->SetAttribute(String("r"), CellReference('F', count + 2));
    String formula("SUM(F2:");
    formula.Append(CellReference('F', count + 1));
    formula.Append(")");
    // Only the formula is written, without a v element holding a result, so the sum is left for
    // the reader to calculate.
    AddSheetElement(*sum, "f")->SetText(formula);

    XMLDOMNode* drawing = AddSheetElement(*document, "drawing");
    drawing->SetAttribute(String("xmlns:r"), String(kSheetRelationshipsNamespace));
    // The id has to match a relationship of this worksheet that leads to its drawing part.
    drawing->SetAttribute(String("r:id"), String("rId1"));
    return document;
}

// The strings must come in the order GetSharedStringIndex stored them, since the cells find a text
// by its position alone. The count attribute is the number of uses and uniqueCount the number of
// entries, so count is the larger once a text repeats.
RefPointer<XMLDOM> ExportBOMCommand::CreateSharedStringsDom(const ExportBOMCommand& command,
                                                           BasicArray<String> strings)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("sst"));
    document->SetAttribute(String("xmlns"), String(kSheetMainNamespace));
    document->SetAttribute(String("count"), Decimal(command.GetSharedStringCount()));
    document->SetAttribute(String("uniqueCount"), Decimal(strings.GetSize()));
    for (const String& entry : strings)
    {
        XMLDOMNode* text = AddSheetElement(*AddSheetElement(*document, "si"), "t");
        if (NeedsPreservedSpace(entry))
        {
            text->SetAttribute(String("xml:space"), String("preserve"));
            text->SetTextVerbatim(entry);
        }
        else
        {
            text->SetText(entry);
        }
    }
    return document;
}

RefPointer<XMLDOM> ExportBOMCommand::CreateCalcChainDom(Rows rows)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>(String("calcChain"));
    document->SetAttribute(String("xmlns"), String(kSheetMainNamespace));
    XMLDOMNode* cell = AddSheetElement(*document, "c");
    // Must name the cell that holds the SUM formula in the sheet, so the same rows have to be
    // passed here as to CreateSheetDom.
    cell->SetAttribute(String("r"), CellReference('F', rows.GetSize() + 2));
    cell->SetAttribute(String("i"), String("1"));
    return document;
}

} // namespace VARO
