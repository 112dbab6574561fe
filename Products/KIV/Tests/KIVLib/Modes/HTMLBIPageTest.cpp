/*
 * Checks the assembly of an HTML building guide from templates with #Name# placeholders. Start
 * takes the templates and fills in the model name and the palette list, MakeStep and its helpers
 * build fragments, AppendStep adds them in order, and Finish fills in what is known only at the
 * end, such as the image folder, the elements and the counts. The tests compare whole pages as
 * text, so a placeholder left over or filled twice shows up.
 */
#include "KIVLib/Modes/HTMLBIPage.h"

#include "Base/AString.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

std::string Text(const String& text)
{
    // The characters are copied into the returned string before the temporary UTF-8 text is
    // destroyed.
    return text.ToUTF8().GetData();
}

// Every placeholder once, "#BISteps#" twice, so that each replacement shows where it lands.
HTMLBIPage::Templates AllPlaceholderTemplates()
{
    HTMLBIPage::Templates templates;
    templates.page = String("<title>#ModelNameOrNoName#</title><p>#ModelName#</p><ul>#PaletteList#</ul>"
                            "<img src=\"#ImageDir#/#OverviewImage#\" #OverviewImageSize#>"
                            "<w>#StepImageWidth#,#StepImageWidth2#</w>#BISteps#<ol>#ElementList#</ol>"
                            "<n>#MaxStepNumber# #BrickCount#</n><again>#BISteps#</again>");
    templates.step = String("<s>#StepNumber#<ul>#PartList#</ul><img src=\"#ImageDir#/#StepImage#\" #StepImageSize#></s>");
    templates.palette = String("<li>#PaletteCount# #PaletteName#</li>");
    templates.part = String("<li><img src=\"#ImageDir#/#BrickImage#\" #BrickImageSize#>#BrickAmount#</li>");
    templates.element =
        String("<li><img src=\"#ImageDir#/#BrickImage#\" #BrickImageSize#>#BrickCount# #BrickNumber# #BrickName#</li>");
    return templates;
}

TEST(HTMLBIPageTest, AssemblesEveryPlaceholderInPlaceWithStepsWhereverTheirPlaceholderStood)
{
    HTMLBIPage page;
    page.Start(AllPlaceholderTemplates(), String("Tower"), BasicArray<String>{String("Basic"), String("A&B")});
    const String images("Building Instructions [Tower]-images");
    // Part entries and steps are made without the folder name, so their #ImageDir# is filled in
    // later. MakeElementEntry below is handed the folder itself.
    page.AppendStep(page.MakeStep(1, page.MakePartEntry(HTMLBIPage::BrickImageName(0), 2), HTMLBIPage::StepImageName(1)));
    page.AppendStep(page.MakeStep(2, String(), HTMLBIPage::StepImageName(2)));
    const String elements = page.MakeElementEntry(HTMLBIPage::BrickImageName(0), 2, images, String("3001"),
                                                  String("Brick 2x4 - <Red>"));
    const std::string dir = "Building%20Instructions%20%5BTower%5D-images";
    const std::string steps = "<s>1<ul><li><img src=\"" + dir + "/Brick0.png\" height=\"64\" width=\"64\">2</li></ul>"
                              "<img src=\"" + dir + "/Step1.png\" height=\"600\" width=\"800\"></s>"
                              "<s>2<ul></ul><img src=\"" + dir + "/Step2.png\" height=\"600\" width=\"800\"></s>";
    const std::string expected =
        "<title>Tower</title><p>Tower</p><ul><li>1 Basic</li><li>1 A&amp;B</li></ul>"
        "<img src=\"" + dir + "/Step2.png\" height=\"600\" width=\"800\"><w>800,1024</w>" + steps +
        "<ol><li><img src=\"" + dir + "/Brick0.png\" height=\"64\" width=\"64\">2 3001 Brick 2x4 - &lt;Red&gt;</li></ol>"
        "<n>2 7</n><again>" + steps + "</again>";
    // The step count 2 also selects the overview image, Step2.png, which is the last step's
    // picture. The brick count is passed as text and is not added up from the entries, hence 7
    // beside amounts of 2.
    EXPECT_EQ(Text(page.Finish(2, images, elements, String("7"))), expected);
}

// The bricks of a model opened on the command line come in a bag without a name: they came
// from no palette, and the page names none for them.
TEST(HTMLBIPageTest, ABagWithoutANameNamesNoPalette)
{
    HTMLBIPage::Templates templates;
    templates.page = String("<ul>#PaletteList#</ul>");
    templates.palette = String("<li>#PaletteCount# #PaletteName#</li>");
    HTMLBIPage page;
    page.Start(templates, String("Kite"),
               BasicArray<String>{String("KIV Starter Box"), String(), String("Quorvik Starter Box")});
    EXPECT_EQ(Text(page.Finish(1, String("images"), String(), String("1"))),
              "<ul><li>1 KIV Starter Box</li><li>1 Quorvik Starter Box</li></ul>");
    // Starting the same page again must discard the earlier content; otherwise the two palettes
    // named above would still be listed.
    page.Start(templates, String("Kite"), BasicArray<String>{String()});
    EXPECT_EQ(Text(page.Finish(1, String("images"), String(), String("1"))), "<ul></ul>");
}

// A model called "#PaletteList#" would be replaced by the palette list if its # signs were not
// turned into &#35; first. An empty name becomes "No Name" in one placeholder and stays empty in
// the other.
TEST(HTMLBIPageTest, ModelNamesAreEscapedSoTheyStayTheirOwnText)
{
    struct Case
    {
        const char* name;
        const char* title;
        const char* source;
    };
    const Case cases[] = {
        {"", "No Name", ""},
        {"#PaletteList#", "&#35;PaletteList&#35;", "&#35;PaletteList&#35;"},
        {"Tom's <b>\"car\"</b> & co", "Tom&#39;s &lt;b&gt;&quot;car&quot;&lt;/b&gt; &amp; co",
         "Tom&#39;s &lt;b&gt;&quot;car&quot;&lt;/b&gt; &amp; co"},
    };
    for (const Case& test : cases)
    {
        HTMLBIPage::Templates templates;
        templates.page = String("#ModelNameOrNoName#|#ModelName#|#PaletteList#");
        templates.palette = String("bag");
        HTMLBIPage page;
        page.Start(templates, String(test.name), BasicArray<String>{String("x")});
        // Read without Finish, so the names and the palette list must be in place after Start
        // alone.
        EXPECT_EQ(Text(page.GetPage()), std::string(test.title) + "|" + test.source + "|bag") << test.name;
    }
}

// Percent encoding works on the UTF-8 bytes, so one a-umlaut gives %C3%A4. It also covers # (%23),
// which would start a fragment in a URL, and the characters special to HTML, such as & (%26).
TEST(HTMLBIPageTest, FileNamesAreUrlEncodedThenEscaped)
{
    struct Case
    {
        String name;
        const char* encoded;
    };
    const Case cases[] = {
        {String("Building Instructions [a#b]-images"), "Building%20Instructions%20%5Ba%23b%5D-images"},
        {String("x&y\"z<"), "x%26y%22z%3C"},
        {String(u"\u00e4.png"), "%C3%A4.png"},
        {String("Step12.png"), "Step12.png"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text(HTMLBIPage::EscapeFileName(test.name)), test.encoded) << Text(test.name);
}

} // namespace
} // namespace VARO
