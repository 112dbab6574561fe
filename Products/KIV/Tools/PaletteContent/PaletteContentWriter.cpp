/*
 * Writes the table of brands to disk as the folders Palettes and LibraryGroups below a given
 * assets folder. Write clears both folders, then WriteBrand puts out each brand in turn: its bag
 * info, its bag files, its colour grid and its template models. Each document is first built whole
 * in memory and then handed to WriteFile. Small documents go through XMLDOM, while bag files are
 * put together line by line to keep a fixed layout. The first failure ends the run and is reported
 * with the path concerned.
 */
#include "PaletteContent/PaletteContentWriter.h"

#include "BrickLibrary/LibraryXML.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "PaletteContent/TemplateModels.h"
#include "Resources/XMLDOM.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace VARO {

namespace {

using LibraryXML::AddElement;
using LibraryXML::Number;

// Creates the missing folders above the file, so callers need not prepare any. Binary mode keeps
// the CR LF that Line writes from being changed on the way out.
bool WriteFile(const std::filesystem::path& path, const AString& text)
{
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    if (code)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.GetData(), static_cast<std::streamsize>(text.GetLength()));
    // A failed open leaves the stream in a failed state in which the write does nothing, so this
    // one test covers both steps.
    return static_cast<bool>(out);
}

std::string Decimal(u32 value)
{
    return std::to_string(value);
}

// A bag-file line as the palette's own writer lays it out: tabs, CR LF.
void Line(std::string& out, u32 tabs, const std::string& text)
{
    out.append(tabs, '\t');
    out += text;
    out += "\r\n";
}

// Takes one of three forms: an Assembly with Part lines, a Brick closed on its own line, or a
// Brick round a Decoration. The part list is tested first, so an entry with parts has its material
// and decoration passed over.
void WriteEntry(std::string& out, const PaletteContentTable::Entry& entry)
{
    if (!entry.partColours.IsEmpty())
    {
        Line(out, 2,
             "<Assembly designID=\"" + Decimal(entry.designID) + "\" quantity=\"" + Decimal(entry.quantity) +
                 "\">");
        // Takes a design and its colour in each step: four numbers give two Part lines, at i = 0
        // and i = 2. Testing i + 1 keeps the second read inside the list.
        for (u32 i = 0; i + 1 < entry.partColours.GetSize(); i += 2)
            Line(out, 3,
                 "<Part designID=\"" + Decimal(entry.partColours[i]) + "\" materialID=\"" +
                     Decimal(entry.partColours[i + 1]) + "\"/>");
        Line(out, 2, "</Assembly>");
        return;
    }
    const std::string brick = "<Brick designID=\"" + Decimal(entry.designID) + "\" materialID=\"" +
                              Decimal(entry.material) + "\" quantity=\"" + Decimal(entry.quantity) + "\"";
    if (entry.decoration == 0)
    {
        Line(out, 2, brick + "/>");
        return;
    }
    Line(out, 2, brick + ">");
    Line(out, 3, "<Decoration surfaceID=\"1\" decorationID=\"" + Decimal(entry.decoration) + "\"/>");
    Line(out, 2, "</Brick>");
}

String NativeText(const std::filesystem::path& path)
{
    return String(path.c_str());
}

// On failure, error receives just the path of the file, and Write puts the words before it. Files
// written before that point stay on disk.
bool WriteBrand(const PaletteContentTable::Brand& brand, const std::filesystem::path& assets, String& error)
{
    const std::filesystem::path bag = assets / "Palettes" / brand.folder;
    AString text;
    if (!PaletteContentWriter::WriteBagInfo(brand, text) || !WriteFile(bag / "Info.baxml", text))
    {
        error = NativeText(bag / "Info.baxml");
        return false;
    }
    for (const PaletteContentTable::BagFile& file : brand.bagFiles)
    {
        PaletteContentWriter::WriteBagFile(file, text);
        if (!WriteFile(bag / file.name, text))
        {
            error = NativeText(bag / file.name);
            return false;
        }
    }
    if (!PaletteContentWriter::WriteMaterialGrid(brand, text) ||
        !WriteFile(bag / "MaterialSelector.xml", text))
    {
        error = NativeText(bag / "MaterialSelector.xml");
        return false;
    }
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    for (const PaletteContentTable::Template& model : brand.templates)
    {
        const std::filesystem::path path =
            assets / "LibraryGroups" / brand.folder / (std::string(model.guid) + ".qbzml");
        saver->WriteDocument(text, *TemplateModels::Make(model, brand.brand));
        if (!WriteFile(path, text))
        {
            error = NativeText(path);
            return false;
        }
    }
    return true;
}

} // namespace

// Both folders are removed before anything is written, so files of a brand, bag or template no
// longer in the table do not linger. A failure later on therefore leaves a partial set, not the
// former one.
bool PaletteContentWriter::Write(const String& nativeAssets, String& error)
{
    const std::filesystem::path assets(nativeAssets.ToUTF8().GetData());
    std::error_code code;
    for (const char* folder : {"Palettes", "LibraryGroups"})
    {
        // A folder that does not exist is no error for remove_all, so a first run passes here.
        std::filesystem::remove_all(assets / folder, code);
        if (code)
        {
            error = String("cannot remove the old folder ");
            error += NativeText(assets / folder);
            return false;
        }
    }
    for (const PaletteContentTable::Brand& brand : PaletteContentTable::GetBrands())
    {
        String path;
        if (!WriteBrand(brand, assets, path))
        {
            error = String("cannot write ");
            error += path;
            return false;
        }
    }
    return true;
}

bool PaletteContentWriter::WriteBagInfo(const PaletteContentTable::Brand& brand, AString& text)
{
    XMLDOM document(String("BAXML"));
    document.SetAttribute(String("versionMajor"), String("1"));
    document.SetAttribute(String("versionMinor"), String("0"));
    XMLDOMNode& bag = AddElement(document, "Bag");
    String brandName;
    ToString(brand.brand, brandName);
    bag.SetAttribute(String("name"), String(brand.bagName));
    bag.SetAttribute(String("brand"), brandName);
    bag.SetAttribute(String("version"), String(brand.version));
    bag.SetAttribute(String("countable"), String(brand.countable ? "1" : "0"));
    bag.SetAttribute(String("brandFilter"), String(brand.brandFilter ? "1" : "0"));
    return document.ToUTF8(text);
}

// Each value set into these lines is a decimal number, so nothing needs escaping. Text added to an
// entry later would.
void PaletteContentWriter::WriteBagFile(const PaletteContentTable::BagFile& file, AString& text)
{
    std::string out;
    Line(out, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    Line(out, 0, "<PAXML versionMajor=\"1\" versionMinor=\"0\">");
    Line(out, 1, "<Bag>");
    for (const PaletteContentTable::Entry& entry : file.entries)
        WriteEntry(out, entry);
    Line(out, 1, "</Bag>");
    Line(out, 0, "</PAXML>");
    text = AString(out.c_str(), static_cast<u32>(out.size()));
}

// Only the width and the ids in table order are stored; rows are not marked, so a cell's place
// follows from its position in the list.
bool PaletteContentWriter::WriteMaterialGrid(const PaletteContentTable::Brand& brand, AString& text)
{
    XMLDOM document(String("MaterialSelector"));
    XMLDOMNode& grid = AddElement(document, "Grid");
    grid.SetAttribute(String("width"), Number(brand.gridWidth));
    for (u32 material : brand.gridMaterials)
        AddElement(grid, "Material").SetAttribute(String("id"), Number(material));
    return document.ToUTF8(text);
}

} // namespace VARO
