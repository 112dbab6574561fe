// The HTML building-instruction page put together from its templates with values taken
// from the input, as the exporter takes them from the model and the palette: the model's
// name, bag names, item numbers, brick names, the images folder and the file names of the
// pictures. The input is split at zero bytes into those values, in that order; the first
// byte of the input is the number of steps.
// The templates are the shipped ones' placeholders in markup of square brackets, so that
// every '<', '>', quote and '#' in the page, besides the picture sizes it writes itself,
// must come from an escaped value.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/String.h"
#include "KIVLib/Modes/HTMLBIPage.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

#include <string>
#include <vector>

using namespace VARO;

namespace {

HTMLBIPage::Templates PageTemplates()
{
    HTMLBIPage::Templates templates;
    templates.page = String("[title]#ModelNameOrNoName#[/title][h1]#ModelName#[/h1][ul]#PaletteList#[/ul]"
                            "[img src=#ImageDir#/#OverviewImage# #OverviewImageSize#]#StepImageWidth# "
                            "#StepImageWidth2#[steps]#BISteps#[/steps][elements]#ElementList#[/elements]"
                            "[count]#BrickCount#[/count][last]#MaxStepNumber#[/last][dir]#ImageDir#[/dir]");
    templates.step =
        String("[step #StepNumber#/#MaxStepNumber#][img src=#ImageDir#/#StepImage# #StepImageSize#]"
               "#PartList#[/step #StepNumber#]");
    templates.palette = String("[li]#PaletteCount# #PaletteName#[/li]");
    templates.part = String("[li][img src=#ImageDir#/#BrickImage# #BrickImageSize#]#BrickAmount#[/li]");
    templates.element = String("[li][img src=#ImageDir#/#BrickImage# #BrickImageSize#]#BrickCount# "
                               "#BrickNumber# #BrickName#[/li]");
    return templates;
}

// The page as text with the entities the escaping writes taken out: nothing that could be
// markup, a quote or a placeholder may remain.
void CheckNothingUnescaped(const String& page)
{
    // As units: a value may hold lone surrogates, which UTF-8 cannot carry.
    std::u16string text;
    for (u32 i = 0; i < page.GetLength(); ++i)
        text += static_cast<char16_t>(page.GetAt(i));
    // The entities the escaping writes, and the picture sizes the page writes itself.
    for (const char16_t* entity : {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&#39;", u"&#35;",
                                   u"height=\"600\" width=\"800\"", u"height=\"64\" width=\"64\""})
    {
        const std::u16string found(entity);
        for (std::size_t at = text.find(found); at != std::u16string::npos; at = text.find(found, at))
            text.erase(at, found.size());
    }
    Fuzz::Check(text.find_first_of(u"<>\"'&#") == std::u16string::npos, "every value on the page is escaped");
}

bool IsFileNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '%';
}

// A file name is percent-encoded byte for byte and decodes to the name's UTF-8.
void CheckFileName(const String& name)
{
    const std::string encoded = HTMLBIPage::EscapeFileName(name).ToUTF8().GetData();
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i)
    {
        Fuzz::Check(IsFileNameByte(encoded[i]), "a file name holds only URL-safe characters");
        if (encoded[i] != '%')
        {
            decoded += encoded[i];
            continue;
        }
        Fuzz::Check(i + 2 < encoded.size(), "a percent sign has two hex digits");
        decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    const AString bytes = name.ToUTF8();
    Fuzz::Check(decoded == std::string(bytes.GetData(), bytes.GetLength()),
                "a file name decodes to the name");
}

} // namespace

KIVMAKER_FUZZ_TARGET(HTMLBIPageFuzzer)
{
    if (size == 0)
        return;
    const u32 stepCount = data[0] % 16;
    std::vector<String> values = Fuzz::FuzzText::SplitAtZeros(data + 1, size - 1, 4096);
    values.resize(8);
    const String& modelName = values[0];
    BasicArray<String> bagNames;
    bagNames.Append(values[1]);
    bagNames.Append(values[2]);
    const String& itemNumbers = values[3];
    const String& brickName = values[4];
    const String& imagesFolder = values[5];
    const String& brickImage = values[6];
    const String& brickCount = values[7];

    HTMLBIPage page;
    page.Start(PageTemplates(), modelName, bagNames);
    for (u32 step = 1; step <= stepCount; ++step)
    {
        const String parts = page.MakePartEntry(brickImage, step);
        page.AppendStep(page.MakeStep(step, parts, HTMLBIPage::StepImageName(step)));
    }
    const String elements = page.MakeElementEntry(brickImage, 2, imagesFolder, itemNumbers, brickName);
    const String finished = page.Finish(stepCount, imagesFolder, elements, brickCount);
    CheckNothingUnescaped(finished);
    CheckFileName(brickImage);
    CheckFileName(imagesFolder);
    Fuzz::Check(finished.Find(HTMLBIPage::Escape(modelName.IsEmpty() ? HTMLBIPage::NoName() : modelName)) !=
                    String::npos,
                "the model's name is on the page");
}
