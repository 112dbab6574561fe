/*
 * Fills the page template in stages: start values first, then one block per step, then the values
 * known only at the end. Start has to run before the rest, because it loads the templates that the
 * other calls copy and empties the step buffer. Finish comes last, as it uses up the placeholder
 * for the steps. Finished markup such as part and element lists goes in as it is, while names are
 * escaped on the way.
 */
#include "KIVLib/Modes/HTMLBIPage.h"

#include "Base/AString.h"

namespace VARO {

namespace {

String PageNumber(u32 value)
{
    String text;
    text.Append(value);
    return text;
}

String PageSizeAttributes(u32 width, u32 height)
{
    String text("height=\"");
    text.Append(height);
    text.Append("\" width=\"");
    text.Append(width);
    text.Append("\"");
    return text;
}

// The closing "#" is part of the placeholder, so replacing "#BrickImage#" leaves
// "#BrickImageSize#" alone. A placeholder the template lacks changes nothing.
void PutValue(String& text, const char* placeholder, const String& value)
{
    text.ReplaceAll(String(placeholder), value);
}

bool IsUnreservedURLByte(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

void HTMLBIPage::Start(const Templates& templates, const String& modelName, const BasicArray<String>& bagNames)
{
    page = templates.page;
    stepTemplate = templates.step;
    partTemplate = templates.part;
    elementTemplate = templates.element;
    steps.Clear();
    PutValue(page, "#ModelName#", Escape(modelName));
    PutValue(page, "#ModelNameOrNoName#", Escape(modelName.IsEmpty() ? NoName() : modelName));
    String paletteList;
    // Names are not merged here, so a bag name that occurs twice gives two entries.
    for (const String& bagName : bagNames)
    {
        // A bag without a name holds bricks that came from no palette (those of a model
        // opened on the command line): it names none.
        if (bagName.IsEmpty())
            continue;
        String entry = templates.palette;
        PutValue(entry, "#PaletteCount#", String("1"));
        PutValue(entry, "#PaletteName#", Escape(bagName));
        paletteList.Append(entry);
    }
    PutValue(page, "#PaletteList#", paletteList);
    PutValue(page, "#OverviewImageSize#", PageSizeAttributes(kStepImageWidth, kStepImageHeight));
    PutValue(page, "#StepImageWidth#", PageNumber(kStepImageWidth));
    PutValue(page, "#StepImageWidth2#", PageNumber(1024));
    // Sizes are the same for each step and part, so they are set once in the templates and every
    // later copy has them already.
    PutValue(stepTemplate, "#StepImageSize#", PageSizeAttributes(kStepImageWidth, kStepImageHeight));
    PutValue(partTemplate, "#BrickImageSize#", PageSizeAttributes(kBrickImageSide, kBrickImageSide));
}

String HTMLBIPage::MakeStep(u32 stepNumber, const String& partList, const String& stepImage) const
{
    // Works on a copy, so the template keeps its placeholders for the next step.
    String block = stepTemplate;
    PutValue(block, "#StepNumber#", PageNumber(stepNumber));
    PutValue(block, "#PartList#", partList);
    PutValue(block, "#StepImage#", EscapeFileName(stepImage));
    return block;
}

void HTMLBIPage::AppendStep(const String& block)
{
    steps.Append(block);
}

String HTMLBIPage::Finish(u32 lastStepNumber, const String& imagesFolderName, const String& elementList,
                          const String& brickCount)
{
    // The blocks stand where "#BISteps#" stood before the end replacements run over them.
    PutValue(page, "#BISteps#", steps);
    // The page now holds the blocks, so the buffer need not keep a second copy.
    steps.Clear();
    PutValue(page, "#OverviewImage#", EscapeFileName(StepImageName(lastStepNumber)));
    // This also fills "#ImageDir#" inside step blocks and their part entries, which MakeStep and
    // MakePartEntry leave open.
    PutValue(page, "#ImageDir#", EscapeFileName(imagesFolderName));
    PutValue(page, "#ElementList#", elementList);
    PutValue(page, "#MaxStepNumber#", PageNumber(lastStepNumber));
    PutValue(page, "#BrickCount#", Escape(brickCount));
    return page;
}

String HTMLBIPage::MakePartEntry(const String& brickImage, u32 amount) const
{
    String entry = partTemplate;
    PutValue(entry, "#BrickImage#", EscapeFileName(brickImage));
    PutValue(entry, "#BrickAmount#", PageNumber(amount));
    return entry;
}

String HTMLBIPage::MakeElementEntry(const String& brickImage, u32 count, const String& imagesFolderName,
                                    const String& itemNumbers, const String& brickName) const
{
    // Finish inserts the element list after it has replaced "#ImageDir#", so the folder must be
    // filled in here. "#BrickCount#" must be too, or Finish would put the total for the whole
    // model into each entry.
    String entry = elementTemplate;
    PutValue(entry, "#BrickImageSize#", PageSizeAttributes(kBrickImageSide, kBrickImageSide));
    PutValue(entry, "#BrickImage#", EscapeFileName(brickImage));
    PutValue(entry, "#BrickCount#", PageNumber(count));
    PutValue(entry, "#ImageDir#", EscapeFileName(imagesFolderName));
    PutValue(entry, "#BrickNumber#", Escape(itemNumbers));
    PutValue(entry, "#BrickName#", Escape(brickName));
    return entry;
}

// Goes through the value once, character by character, so the "&" of an entity just written is not
// escaped again: "A&B #2" becomes "A&amp;B &#35;2".
String HTMLBIPage::Escape(const String& value)
{
    String escaped;
    for (u32 i = 0; i < value.GetLength(); ++i)
    {
        const UniChar c = value.GetAt(i);
        switch (c)
        {
        case '&': escaped.Append("&amp;"); break;
        case '<': escaped.Append("&lt;"); break;
        case '>': escaped.Append("&gt;"); break;
        case '"': escaped.Append("&quot;"); break;
        case '\'': escaped.Append("&#39;"); break;
        case '#': escaped.Append("&#35;"); break;
        default: escaped.Append(c); break;
        }
    }
    return escaped;
}

// "My Model#1" becomes "My%20Model%231": the space is byte 0x20, whose high half gives "2" and low
// half "0". A slash is encoded as well, so the name stays a single path segment.
String HTMLBIPage::EscapeFileName(const String& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const AString bytes = name.ToUTF8();
    String encoded;
    for (u32 i = 0; i < bytes.GetLength(); ++i)
    {
        // Plain char may be signed; without the cast a byte from 0x80 up could give a negative
        // index into the hex digits.
        const auto byte = static_cast<unsigned char>(bytes.GetData()[i]);
        if (IsUnreservedURLByte(byte))
        {
            encoded.Append(static_cast<char>(byte));
            continue;
        }
        encoded.Append('%');
        encoded.Append(hex[byte >> 4]);
        encoded.Append(hex[byte & 0x0F]);
    }
    return Escape(encoded);
}

// Finish links the overview picture by this name too, so the last step's picture must be saved
// under it.
String HTMLBIPage::StepImageName(u32 stepNumber)
{
    String name("Step");
    name.Append(stepNumber);
    name.Append(".png");
    return name;
}

String HTMLBIPage::BrickImageName(u32 index)
{
    String name("Brick");
    name.Append(index);
    name.Append(".png");
    return name;
}

} // namespace VARO
