/*
 * Reads a bag folder into a BrickPalette::Bag and writes a bag's bricks back as PAXML text. Load
 * first takes name, brand and flags from Info.baxml, then runs the *.paxml files it can open
 * through a ParseState, which builds one brick at a time, checks it against the brick database and
 * adds it to the bag when its element closes. A brick that fails a check is reported and left out
 * while parsing goes on; an XML error or a wrong major version fails the load. The brand must be
 * set before parsing, because it picks the default material.
 */
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "Resources/ExpatParser.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MatchWildcard.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <cstring>

namespace VARO {

namespace {

// Material of a Brick row without materialID in bags of a Brontel brand; in other bags such a row
// gets 0.
constexpr u32 BrontelDefaultMaterial = 21;
// Material every part of an assembly starts with; it stays on parts whose design has no Part row
// in the file.
constexpr u32 AssemblyDefaultMaterial = 21;
const char* const LineEnd = "\r\n";

// The value of the last attribute of that name, or null.
const char* FindAttribute(const char** pairs, const char* name)
{
    const char* value = nullptr;
    // Names and values alternate and a null name ends the list, hence the step of 2.
    for (; pairs[0]; pairs += 2)
    {
        if (std::strcmp(pairs[0], name) == 0)
            value = pairs[1];
    }
    return value;
}

// The fallback stands in only for a missing attribute; text that is present goes through the base
// 10 conversion whatever it holds.
u32 ReadNumber(const char** pairs, const char* name, u32 fallback)
{
    const char* value = FindAttribute(pairs, name);
    return value ? StrToUInt32(value, nullptr, 10) : fallback;
}

// A missing attribute and an empty one both give an empty String. Expat hands over UTF-8 whatever
// the file's own encoding is, so the decoding is fixed.
String ReadText(const char** pairs, const char* name)
{
    const char* value = FindAttribute(pairs, name);
    return value ? DecodeString(TextEncoding::UTF8, value, static_cast<u32>(std::strlen(value))) : String();
}

void Report(const String& line)
{
    TraceVerbose(line, true);
}

// Attribute values as XML reads them back: markup characters and the line and tab
// characters, which attribute reading would turn into spaces, as references.
String EscapeAttribute(const String& value)
{
    // EscapeXML has to run first: after the replacements it would escape the ampersands that the
    // new references begin with, and a tab would read back as literal text.
    String escaped = value.EscapeXML();
    escaped.ReplaceAll(String("\t"), String("&#9;"));
    escaped.ReplaceAll(String("\n"), String("&#10;"));
    escaped.ReplaceAll(String("\r"), String("&#13;"));
    return escaped;
}

void AppendAttribute(String& out, const char* name, const String& value)
{
    out += " ";
    out += name;
    out += "=\"";
    out += EscapeAttribute(value);
    out += "\"";
}

void AppendAttribute(String& out, const char* name, u32 value)
{
    String number;
    number.Append(value);
    AppendAttribute(out, name, number);
}

void AppendLineStart(String& out, u32 tabs)
{
    out.Append(tabs, u'\t');
}

// One row per surface from `firstSurface` on that has a value; 0 means none.
void AppendSurfaceRows(String& out, u32 tabs, const char* element, const char* valueName,
                       const BasicArray<u32>& values, u32 firstSurface)
{
    // The index is the surface number written out, so skipped zeros leave gaps: values 21, 0, 5
    // with firstSurface 1 give a single row, with surface 2 and value 5.
    for (u32 i = firstSurface; i < values.GetSize(); ++i)
    {
        if (values[i] == 0)
            continue;
        AppendLineStart(out, tabs);
        out += "<";
        out += element;
        AppendAttribute(out, "surfaceID", i);
        AppendAttribute(out, valueName, values[i]);
        out += "/>";
        out += LineEnd;
    }
}

// Tells WritePartElement whether the element needs a body. The loops must pick the same entries as
// its AppendSurfaceRows calls, materials from surface 1 and decorations from surface 0; otherwise
// rows would be lost or an empty body written.
bool HasChildRows(const BrickPalette::Part& part)
{
    for (u32 i = 1; i < part.materials.GetSize(); ++i)
    {
        if (part.materials[i] != 0)
            return true;
    }
    for (u32 decoration : part.decorations)
    {
        if (decoration != 0)
            return true;
    }
    return false;
}

} // namespace

// The reading state of one bag file: a stack with one level per open element.
class BrickPaletteBagLoaderPAXML::ParseState : public ExpatParser::Handler
{
public:
    ParseState(BrickPalette::Bag& filledBag, BrickDatabase& brickDatabase)
        : bag(filledBag), database(brickDatabase), parser(*this)
    {
        // The bottom level stands for the document itself and is not popped, so GetLast always
        // finds an entry.
        levels.Append(Level::Document);
    }

    bool Parse(const AString& text) { return parser.Parse(text); }

    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char*, int) override {}

private:
    // The kind of element that is open. Part occurs only inside Assembly. Skip marks an element
    // whose contents have no effect; its children push Skip as well, so that start and end tags
    // stay balanced.
    enum class Level
    {
        Document,
        PAXML,
        Bag,
        Brick,
        Assembly,
        Part,
        Skip
    };

    void Push(Level level) { levels.Append(level); }
    // Releases the current brick and skips the element at hand.
    void Drop()
    {
        // With no current brick, the later children of the open Brick or Assembly are skipped and
        // OnEndElement adds nothing. The level of the element at hand is pushed here, so a caller
        // must return without a Push of its own or the stack would end up one level too deep.
        brick = nullptr;
        Push(Level::Skip);
    }
    bool IsBrontelBag() const { return IsBrontelBrand(static_cast<KIVBrands>(bag.brand)); }
    String InPalette() const { return String(" from palette: ") += bag.name; }

    void StartRoot(const char** attributes);
    void StartBrick(const char** attributes);
    void StartAssembly(const char** attributes);
    // Makes the current brick with its parts; false after a report and a drop.
    bool MakeBrick(u32 design, const u32* material, const String& itemNos);
    void StartBrickChild(const char* name, const char** attributes);
    void StartAssemblyPart(const char** attributes);
    void StartPartChild(const char* name, const char** attributes);
    void SetDecoration(BrickPalette::Part& part, u32 surface, u32 decoration);
    void ReportInvalidMaterial(u32 material, const char* palette, u32 design);

    BrickPalette::Bag& bag;
    // The brick of the open Brick or Assembly element, not yet in the bag; null outside such an
    // element and after a Drop.
    RefPointer<BrickPalette::Brick> brick;
    u32 quantity = 0;
    BrickDatabase& database;
    ExpatParser parser;
    u32 versionMajor = 0;
    // Design of the open Part element, by which StartPartChild finds the parts its rows apply to.
    u32 partDesign = 0;
    BasicDeque<Level> levels;
};

// The level on top decides which names count, so a Brick outside a Bag is skipped. Each start
// pushes exactly one level, here or in the method called, to match the one OnEndElement removes;
// only a refused root pushes none, and there parsing stops.
void BrickPaletteBagLoaderPAXML::ParseState::OnStartElement(const char* name, const char** attributes)
{
    const Level level = levels.GetLast();
    switch (level)
    {
    case Level::Document:
        // Another root name does not stop the parser: its contents are skipped and the file adds
        // no bricks.
        if (std::strcmp(name, "PAXML") == 0)
            StartRoot(attributes);
        else
            Push(Level::Skip);
        return;
    case Level::PAXML:
        Push(std::strcmp(name, "Bag") == 0 ? Level::Bag : Level::Skip);
        return;
    case Level::Bag:
        if (std::strcmp(name, "Brick") == 0)
            StartBrick(attributes);
        else if (std::strcmp(name, "Assembly") == 0)
            StartAssembly(attributes);
        else
            Push(Level::Skip); // "Meta" and anything unknown: read without effect
        return;
    case Level::Brick:
        StartBrickChild(name, attributes);
        return;
    case Level::Assembly:
        // The brick is null once a Part or one of its rows has been dropped; the rest of the
        // assembly is then skipped.
        if (brick && std::strcmp(name, "Part") == 0)
            StartAssemblyPart(attributes);
        else
            Push(Level::Skip);
        return;
    case Level::Part:
        StartPartChild(name, attributes);
        return;
    case Level::Skip:
        Push(Level::Skip);
        return;
    }
}

void BrickPaletteBagLoaderPAXML::ParseState::OnEndElement(const char*)
{
    const Level level = levels.GetLast();
    // A refused root pushed no level, and Expat can still report the end of an empty element after
    // a stop. Popping here would remove the bottom level.
    if (level == Level::Document)
        return;
    if ((level == Level::Brick || level == Level::Assembly) && brick)
    {
        // AddBrick gives the brick its key, which is not changed afterwards, so the child rows
        // that set colours and decorations have to be applied before this point.
        bag.AddBrick(*brick, quantity, database);
        brick = nullptr;
    }
    levels.RemoveLast();
}

void BrickPaletteBagLoaderPAXML::ParseState::StartRoot(const char** attributes)
{
    versionMajor = ReadNumber(attributes, "versionMajor", 0);
    // A missing versionMajor reads as 0 and is refused too; versionMinor is not looked at.
    if (versionMajor != 1)
    {
        parser.Stop("the bag file's major version is not 1");
        return;
    }
    Push(Level::PAXML);
}

// The palette argument is the joining text between number and bag name and brings its own spaces:
// material 99 in bag A for design 12 gives "Invalid material used: 99 from palette: A - possibly
// for brick: 12".
void BrickPaletteBagLoaderPAXML::ParseState::ReportInvalidMaterial(u32 material, const char* palette,
                                                                   u32 design)
{
    String line("Invalid material used: ");
    line.Append(material);
    line += palette;
    line += bag.name;
    line += " - possibly for brick: ";
    line.Append(design);
    Report(line);
}

// A null material means an assembly: the material check is left out and CreateParts uses its
// default. SetDesignID must come before CreateParts, which looks up the database record by the
// brick's design.
bool BrickPaletteBagLoaderPAXML::ParseState::MakeBrick(u32 design, const u32* material, const String& itemNos)
{
    brick = Make<BrickPalette::Brick>();
    if (!brick->SetDesignID(design, database))
    {
        String line("Cannot create brick: ");
        line.Append(design);
        line += InPalette();
        Report(line);
        Drop();
        return false;
    }
    if (material && !database.HasMaterial(*material))
    {
        ReportInvalidMaterial(*material, " from palette: ", design);
        Drop();
        return false;
    }
    if (!CreateParts(database, *brick, material, itemNos))
    {
        String line("Cannot find brick: ");
        line += GetBrickDescription(&database, brick.Get());
        line += InPalette();
        Report(line);
        Drop();
        return false;
    }
    return true;
}

void BrickPaletteBagLoaderPAXML::ParseState::StartBrick(const char** attributes)
{
    const u32 design = ReadNumber(attributes, "designID", 0);
    // The default passes through the same HasMaterial check as a written value, so a row without
    // materialID is dropped when the database lacks the default.
    const u32 material = ReadNumber(attributes, "materialID", IsBrontelBag() ? BrontelDefaultMaterial : 0);
    quantity = ReadNumber(attributes, "quantity", 0);
    if (!MakeBrick(design, &material, ReadText(attributes, "ItemNos")))
        return;
    // The database, not the file, decides how many parts a design has. Exactly one is required
    // because StartBrickChild works on parts[0] alone.
    if (brick->GetNumberOfParts() == 1)
    {
        Push(Level::Brick);
        return;
    }
    String line("Brick : ");
    line.Append(design);
    line += " is not single part in palette: ";
    line += bag.name;
    line += " as described in database.";
    Report(line);
    Drop();
}

void BrickPaletteBagLoaderPAXML::ParseState::StartAssembly(const char** attributes)
{
    const u32 design = ReadNumber(attributes, "designID", 0);
    quantity = ReadNumber(attributes, "quantity", 0);
    if (!MakeBrick(design, nullptr, ReadText(attributes, "ItemNos")))
        return;
    // A design with one part belongs in a Brick element; one without parts has already failed in
    // CreateParts.
    if (brick->GetNumberOfParts() >= 2)
    {
        Push(Level::Assembly);
        return;
    }
    String line("Brick : ");
    line.Append(design);
    line += " is not multi part in palette: ";
    line += bag.name;
    line += " as described in database.";
    Report(line);
    Drop();
}

void BrickPaletteBagLoaderPAXML::ParseState::SetDecoration(BrickPalette::Part& part, u32 surface,
                                                           u32 decoration)
{
    // The gap is filled with 0, which means no decoration: surface 3 on an empty list gives 0, 0,
    // 0 and then the decoration. The list only grows, so surfaces set earlier keep their values.
    if (part.decorations.GetSize() < surface + 1)
        part.decorations.Resize(surface + 1, 0);
    part.decorations[surface] = decoration;
}

void BrickPaletteBagLoaderPAXML::ParseState::StartBrickChild(const char* name, const char** attributes)
{
    const bool subMaterial = std::strcmp(name, "SubMaterial") == 0;
    const bool decoration = std::strcmp(name, "Decoration") == 0;
    // The brick is null when an earlier row of this element was dropped, so this test must come
    // before parts[0] is read.
    if (!brick || (!subMaterial && !decoration))
    {
        Push(Level::Skip);
        return;
    }
    BrickPalette::Part& part = *brick->parts[0];
    const u32 design = static_cast<u32>(brick->designID);
    const u32 surface = ReadNumber(attributes, "surfaceID", 0);
    if (subMaterial)
    {
        const u32 material = ReadNumber(attributes, "materialID", 0);
        if (!database.HasMaterial(material))
        {
            ReportInvalidMaterial(material, " from palette: ", design);
            Drop();
            return;
        }
        // CreateParts sized the list by the primitive's decoration faces, so with four faces
        // surfaces 0 to 3 are accepted. Surface 0, also the value of a missing surfaceID, replaces
        // the material given on the Brick element.
        if (surface >= part.materials.GetSize())
        {
            String line("Brick: ");
            line.Append(design);
            line += " is missing surface: ";
            line.Append(surface);
            line += " in palette: ";
            line += bag.name;
            Report(line);
            Drop();
            return;
        }
        part.materials[surface] = material;
        Push(Level::Skip);
        return;
    }
    const u32 decorationID = ReadNumber(attributes, "decorationID", 0);
    // Checked before SetDecoration, which would enlarge the list for whatever surface number it is
    // given.
    if (!database.HasDecoration(decorationID) || !database.HasDecorationSurface(part.designID, surface))
    {
        String line("Decoration error on part: ");
        line.Append(design);
        line += " on surface: ";
        line.Append(surface);
        line += " decoration: ";
        line.Append(decorationID);
        line += InPalette();
        Report(line);
        Drop();
        return;
    }
    SetDecoration(part, surface, decorationID);
    Push(Level::Skip);
}

void BrickPaletteBagLoaderPAXML::ParseState::StartAssemblyPart(const char** attributes)
{
    const u32 design = ReadNumber(attributes, "designID", 0);
    const u32 material = ReadNumber(attributes, "materialID", 0);
    const u32 assembly = static_cast<u32>(brick->designID);
    if (!database.HasMaterial(material))
    {
        ReportInvalidMaterial(material, " from palette: ", assembly);
        Drop();
        return;
    }
    bool matched = false;
    // An assembly can hold the same design several times, and one Part row colours all of them.
    // Writing materials[0] needs no size check because CreateParts gives each part at least one
    // entry.
    for (const RefPointer<BrickPalette::Part>& part : brick->parts)
    {
        if (part->designID == design)
        {
            part->materials[0] = material;
            matched = true;
        }
    }
    if (!matched)
    {
        String line("Cannot find brick part: ");
        line.Append(design);
        line += " in assembly: ";
        line.Append(assembly);
        line += InPalette();
        Report(line);
        Drop();
        return;
    }
    partDesign = design;
    Push(Level::Part);
}

void BrickPaletteBagLoaderPAXML::ParseState::StartPartChild(const char* name, const char** attributes)
{
    const bool subMaterial = std::strcmp(name, "SubMaterial") == 0;
    const bool decoration = std::strcmp(name, "Decoration") == 0;
    if (!brick || (!subMaterial && !decoration))
    {
        Push(Level::Skip);
        return;
    }
    const u32 assembly = static_cast<u32>(brick->designID);
    const u32 surface = ReadNumber(attributes, "surfaceID", 0);
    // Both numbers are read for either kind of row; the one that does not belong to the row is not
    // used.
    const u32 material = ReadNumber(attributes, "materialID", 0);
    const u32 decorationID = ReadNumber(attributes, "decorationID", 0);
    if (subMaterial && !database.HasMaterial(material))
    {
        ReportInvalidMaterial(material, " from palette ", assembly);
        Drop();
        return;
    }
    // The row goes to each part of the open Part's design. If one of them fails, those before it
    // are already changed, which has no effect on the bag since the whole brick is dropped.
    for (const RefPointer<BrickPalette::Part>& part : brick->parts)
    {
        if (part->designID != partDesign)
            continue;
        const bool hasSurface = database.HasDecorationSurface(part->designID, surface);
        // The colour list holds at least as many entries as the primitive has surfaces.
        if (subMaterial && hasSurface && surface < part->materials.GetSize())
        {
            part->materials[surface] = material;
            continue;
        }
        if (decoration && hasSurface && database.HasDecoration(decorationID))
        {
            SetDecoration(*part, surface, decorationID);
            continue;
        }
        String line;
        if (subMaterial)
        {
            line = "Cannot find brick part: ";
            line.Append(part->designID);
        }
        else
        {
            line = "Decoration error on part: ";
            line.Append(part->designID);
            line += " on surface: ";
            line.Append(surface);
            line += " decoration: ";
            line.Append(decorationID);
        }
        line += InPalette();
        Report(line);
        // Drop lets go of the brick whose parts are being walked, so the report is built before it
        // and the loop is left at once.
        Drop();
        return;
    }
    Push(Level::Skip);
}

// --- Loading ---------------------------------------------------------------------

bool BrickPaletteBagLoaderPAXML::ReadBagInfo(Directory& folder, BrickPalette::Bag& bag)
{
    RefPointer<File> file = folder.OpenFile(String("Info.baxml"), ModeRead, false, nullptr);
    RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!file || !document->Load(file.Get()) || document->GetName() != String("BAXML"))
        return false;
    String text;
    u32 major = 0;
    if (!document->GetAttribute(String("versionMajor"), text) || !FromString(major, text) || major != 1)
        return false;
    const XMLDOMNode* description = document->FindChild(String("Bag"));
    String name;
    String brandText;
    KIVBrands brand = KIVBrand;
    u32 pos = 0;
    // Name and brand are required. The checks that can fail come before the first write to the
    // bag, so a refused Info.baxml leaves these fields as they were.
    if (!description || !description->GetAttribute(String("name"), name) ||
        !description->GetAttribute(String("brand"), brandText) || !FromString(brand, brandText, pos))
        return false;
    bag.name = name;
    bag.secondName = String();
    bag.brand = static_cast<s32>(brand);
    Version version{0, 0, 0, 0};
    pos = 0;
    // The version is optional: a missing or unreadable one counts as 0, 0, 0, 0, whatever the
    // failed read left behind.
    if (!description->GetAttribute(String("version"), text) || !FromString(version, text, pos))
        version = Version{0, 0, 0, 0};
    bag.version = version;
    bool flag = false;
    // A flag is true only when its attribute is there, can be read and says true; anything else
    // means false and does not fail the read.
    bag.countable = description->GetAttribute(String("countable"), text) && FromString(flag, text) && flag;
    flag = false;
    bag.brandFilter =
        description->GetAttribute(String("brandFilter"), text) && FromString(flag, text) && flag;
    return true;
}

bool BrickPaletteBagLoaderPAXML::CreateParts(BrickDatabase& database, BrickPalette::Brick& brick,
                                             const u32* material, const String& itemNos)
{
    // Needs a brick whose SetDesignID succeeded and whose part list is still empty, because the
    // parts are appended. On failure the item numbers are already set.
    brick.itemNos = itemNos;
    const BrickDatabase::Brick* record = database.GetBrick(static_cast<u32>(brick.designID));
    if (!record)
        return false;
    for (const BrickDatabase::Part& entry : record->parts)
    {
        RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
        part->designID = entry.designID;
        part->boneTransformations = entry.boneTransforms;
        const Primitive* primitive = database.GetPrimitive(entry.designID);
        const u32 surfaces = primitive ? primitive->GetDecorationFaceCount() : 0;
        // One entry per decoration face but at least one, so that materials[0] exists: four faces
        // give the material and three zeros, while no face or an unknown primitive gives just the
        // material.
        part->materials.Resize(surfaces > 1 ? surfaces : 1, 0);
        part->materials[0] = material ? *material : AssemblyDefaultMaterial;
        brick.parts.Append(part);
    }
    // A design recorded without parts counts as a failure, so MakeBrick does not pass on a brick
    // without parts.
    return !brick.parts.IsEmpty();
}

bool BrickPaletteBagLoaderPAXML::ParseBagFile(const AString& text, BrickPalette::Bag& bag,
                                              BrickDatabase& database)
{
    // Each file gets a fresh state, but the bag is not cleared here, so the bricks of several
    // files add up.
    ParseState state(bag, database);
    return state.Parse(text);
}

bool BrickPaletteBagLoaderPAXML::Load(Directory& folder, BrickPalette::Bag& bag, BrickDatabase& database,
                                      PaletteNames& descriptors)
{
    // Cleared first so that loading again does not add to the old quantities; if ReadBagInfo then
    // fails, the bag is left without bricks.
    bag.ClearBricks();
    if (!ReadBagInfo(folder, bag))
        return false;
    bool complete = true;
    folder.BeginIteration();
    for (; !folder.IsAtEnd(); folder.NextFile())
    {
        RefPointer<File> file = folder.OpenCurrentFile(ModeRead, nullptr);
        // An entry that cannot be opened is passed over and does not fail the load.
        if (!file)
            continue;
        const String name = file->GetName(false);
        if (MatchWildcard(name, String("*.paxml")))
        {
            AString text;
            if (!ReadFileToAString(file.Get(), text) || !ParseBagFile(text, bag, database))
            {
                String line("BrickPaletteBagLoaderPAXML: Could not read the bag file ");
                line += file->GetName(true);
                TraceVerbose(line, true);
                complete = false;
                // Leaves the loop rather than the method so that EndIteration still runs. Bricks
                // added up to here stay in the bag although Load returns false.
                break;
            }
        }
        else if (bag.brandFilter && name == String("MaterialSelector.xml"))
        {
            bag.materialGrid.Load(file.Get(), database);
        }
    }
    folder.EndIteration();
    if (!complete)
        return false;
    // Reached only after a complete load, so a bag that failed is not entered in the descriptors
    // and its path is not set.
    descriptors.Insert(PaletteName{folder.GetName(false), bag.version});
    bag.path.SetFromElement(&folder);
    return true;
}

// --- Saving ----------------------------------------------------------------------

void BrickPaletteBagLoaderPAXML::WritePartElement(String& out, const BrickPalette::Part& part, bool asBrick,
                                                  u32 quantity, const String& itemNos)
{
    // A brick sits directly in the Bag element, a part one level deeper in its Assembly. Quantity
    // and itemNos are written only for a brick, so Save passes 0 and an empty String for a part.
    const u32 tabs = asBrick ? 2 : 3;
    const char* element = asBrick ? "Brick" : "Part";
    AppendLineStart(out, tabs);
    out += "<";
    out += element;
    AppendAttribute(out, "designID", part.designID);
    AppendAttribute(out, "materialID", part.materials.IsEmpty() ? 0u : part.materials[0]);
    if (asBrick)
    {
        AppendAttribute(out, "quantity", quantity);
        if (!itemNos.IsEmpty())
            AppendAttribute(out, "ItemNos", itemNos);
    }
    if (!HasChildRows(part))
    {
        out += "/>";
        out += LineEnd;
        return;
    }
    out += ">";
    out += LineEnd;
    // Surface 0 is the part's own material, written on the element itself.
    AppendSurfaceRows(out, tabs + 1, "SubMaterial", "materialID", part.materials, 1);
    AppendSurfaceRows(out, tabs + 1, "Decoration", "decorationID", part.decorations, 0);
    AppendLineStart(out, tabs);
    out += "</";
    out += element;
    out += ">";
    out += LineEnd;
}

bool BrickPaletteBagLoaderPAXML::Save(const Path& path, const BrickPalette::Bag& bag)
{
    // The major version written below must stay the one StartRoot accepts. Only bricks are saved,
    // not the name, brand, version and flags that ReadBagInfo needs from Info.baxml, and Load
    // picks the file up again only under a name that matches *.paxml.
    String out("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    out += LineEnd;
    out += "<PAXML versionMajor=\"1\" versionMinor=\"0\">";
    out += LineEnd;
    out += "\t<Bag>";
    out += LineEnd;
    for (const auto& entry : bag.GetBricks())
    {
        const BrickPalette::Brick& brick = *entry.first;
        // The choice of element mirrors the part counts that StartBrick and StartAssembly insist
        // on when reading.
        if (brick.GetNumberOfParts() == 1)
        {
            WritePartElement(out, *brick.GetPart(0), true, entry.second, brick.itemNos);
            continue;
        }
        out += "\t\t<Assembly";
        AppendAttribute(out, "designID", static_cast<u32>(brick.designID));
        AppendAttribute(out, "quantity", entry.second);
        if (!brick.itemNos.IsEmpty())
            AppendAttribute(out, "ItemNos", brick.itemNos);
        out += ">";
        out += LineEnd;
        BasicArray<u32> written;
        for (const RefPointer<BrickPalette::Part>& part : brick.parts)
        {
            // On reading, a Part row applies to every part of its design, so each design is
            // written once, from its first part: designs 5, 7, 5 give two rows.
            if (written.AppendUnique(part->designID))
                WritePartElement(out, *part, false, 0, String());
        }
        out += "\t\t</Assembly>";
        out += LineEnd;
    }
    out += "\t</Bag>";
    out += LineEnd;
    out += "</PAXML>";
    out += LineEnd;

    // The whole text is built and encoded before the directory is asked to replace the file;
    // without a directory nothing is written and the result is false.
    const AString bytes = EncodeString(TextEncoding::UTF8, out, 0, out.GetLength());
    Directory* directory = path.GetDirectory().Get();
    if (!directory)
        return false;
    return directory->ReplaceElementFile(path.GetName(), bytes.GetData(), bytes.GetLength());
}

} // namespace VARO
