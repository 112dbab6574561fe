// The parts-list spreadsheet's XML members written for rows whose texts come from the
// input, as the export takes them from the palette and the model: item numbers, design
// names, colour codes and picture paths. The input is split at zero bytes into texts, four
// a row; the first byte of a row's first text gives its design number and count. Every
// member is saved and read back: it must be XML, and the shared strings must hold the
// texts the cells name.

#include "Base/AString.h"
#include "Base/String.h"
#include "KIVLib/Commands/ExportBOMCommand.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMNode.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

#include <string>
#include <vector>

using namespace VARO;

namespace {

RefPointer<XMLDOM> SavedAndReadBack(Fuzz::FuzzMemoryFolder& folder, const char* member,
                                    const RefPointer<XMLDOM>& document)
{
    Fuzz::Check(document && document->Save(folder.PathTo(member)), "a member is written");
    RefPointer<XMLDOM> read = Make<XMLDOM>();
    Fuzz::Check(read->Load(folder.PathTo(member)), "a written member reads back as XML");
    return read;
}

// Every cell of shared text names an entry of the shared strings.
void CheckSharedTextCells(const XMLDOMNode& node, u32 uniqueCount)
{
    String type;
    if (node.GetName() == String("c") && node.GetAttribute(String("t"), type) && type == String("s"))
    {
        const XMLDOMNode* value = node.FindChild(String("v"));
        u32 index = 0;
        u32 position = 0;
        Fuzz::Check(value && value->GetText().ParseUInt32(index, position) && index < uniqueCount,
                    "a text cell names a shared string");
    }
    for (const RefPointer<XMLDOMNode>& child : node.GetChildren())
        CheckSharedTextCells(*child, uniqueCount);
}

} // namespace

KIVMAKER_FUZZ_TARGET(BOMWorkbookFuzzer)
{
    const std::vector<String> texts = Fuzz::FuzzText::SplitAtZeros(data, size, 1024);
    ExportBOMCommand::Rows rows;
    for (std::size_t first = 0; first + 4 <= texts.size() && rows.GetSize() < 16; first += 4)
    {
        ExportBOMCommand::SheetRow_t row;
        row.itemNos = texts[first];
        row.designName = texts[first + 1];
        row.colorCodes = texts[first + 2];
        row.imagePath = texts[first + 3];
        const u32 seed = row.itemNos.IsEmpty() ? 0u : static_cast<u32>(row.itemNos.GetAt(0));
        row.designID = seed * 7919u;
        row.quantity = seed % 97u + 1u;
        rows.Append(row);
    }

    RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(nullptr);
    command->ClearSharedStrings();
    Fuzz::FuzzMemoryFolder folder;
    const RefPointer<XMLDOM> sheet =
        SavedAndReadBack(folder, "sheet1.xml", ExportBOMCommand::CreateSheetDom(*command, rows));
    const BasicArray<String>& shared = command->GetSharedStrings();
    const RefPointer<XMLDOM> strings = SavedAndReadBack(
        folder, "sharedStrings.xml", ExportBOMCommand::CreateSharedStringsDom(*command, shared));
    SavedAndReadBack(folder, "calcChain.xml", ExportBOMCommand::CreateCalcChainDom(rows));
    SavedAndReadBack(folder, "drawing1.xml", ExportBOMCommand::CreateDrawingDom(rows));
    SavedAndReadBack(folder, "drawing1.xml.rels", ExportBOMCommand::CreateDrawingRelsDom(rows));
    CheckSharedTextCells(*sheet, shared.GetSize());

    Fuzz::Check(strings->GetChildren().GetSize() == shared.GetSize(), "one entry for each shared string");
    for (u32 i = 0; i < shared.GetSize() && i < strings->GetChildren().GetSize(); ++i)
    {
        const XMLDOMNode* text = strings->GetChildren()[i]->FindChild(String("t"));
        Fuzz::Check(text != nullptr, "a shared string has its text");
        // Texts without line breaks or blanks at the ends read back as they were kept.
        const String& kept = shared[i];
        bool plain = kept.GetLength() > 0 && !String::IsWhitespace(kept.GetAt(0)) &&
                     !String::IsWhitespace(kept.GetAt(kept.GetLength() - 1));
        for (u32 at = 0; plain && at < kept.GetLength(); ++at)
            plain = kept.GetAt(at) != u'\n' && kept.GetAt(at) != u'\r';
        if (text && plain)
            Fuzz::Check(text->GetText() == kept, "a shared string reads back as written");
    }
}
