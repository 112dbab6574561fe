/*
 * Checks the links of the HTML pages under the Help folder by pattern matching on the raw page
 * text, without an HTML parser. Links are captured from each page and passed to one function that
 * returns an empty string for a good link or the reason it fails. A second test feeds that
 * function known good and bad links, and a third requires a fixed set of section anchors in the
 * English manual.
 */
#include "ShippedTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace VARO::TextsTest {
namespace {

const std::filesystem::path kHelpSources = std::filesystem::path(KIVMAKER_SOURCE_ROOT) / "Products/KIV/Assets/Help";

std::vector<std::filesystem::path> ManualPages()
{
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kHelpSources))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path());
    return pages;
}

// The first group of every match of the pattern, in page order.
std::vector<std::string> Captures(const std::string& page, const std::regex& pattern)
{
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::set<std::string> AnchorsOf(const std::string& page)
{
    // Only double-quoted values are found, and an empty id or name is no anchor because the group
    // needs at least one character.
    static const std::regex anchor(R"re(\b(?:id|name)="([^"]+)")re");
    const std::vector<std::string> anchors = Captures(page, anchor);
    return std::set<std::string>(anchors.begin(), anchors.end());
}

std::vector<std::string> LinksOf(const std::string& page)
{
    // Unlike an anchor, an empty value is captured; ProblemOf then takes it as a link to the page
    // itself.
    static const std::regex link(R"re(\b(?:href|src)="([^"]*)")re");
    return Captures(page, link);
}

// Why the link does not lead to a page and anchor inside the Help folder; empty when it does.
std::string ProblemOf(const std::filesystem::path& page, const std::string& link)
{
    // "en-manual.html#start" splits into file "en-manual.html" and fragment "start"; "#privacy"
    // leaves the file empty. Without a '#', substr(0, npos) takes the whole link, and the fragment
    // needs its own test because npos + 1 wraps to 0 and would copy the link again.
    const std::string::size_type hash = link.find('#');
    const std::string file = link.substr(0, hash);
    const std::string fragment = hash == std::string::npos ? std::string() : link.substr(hash + 1);
    // These tests look at the text alone, before any file is touched: a ':' refuses schemes such
    // as "https:", and ".." is refused even where the path would come back into the folder.
    if (file.find(':') != std::string::npos || file.rfind('/', 0) == 0 || file.find("..") != std::string::npos)
        return "leads outside the Help folder";
    const std::filesystem::path target = file.empty() ? page : page.parent_path() / file;
    if (!std::filesystem::is_regular_file(target))
        return "names no file";
    // The match is exact, case included. A link ending in a bare '#' has an empty fragment and
    // needs only its file.
    if (!fragment.empty() && AnchorsOf(ReadNativeFile(target.string())).count(fragment) == 0)
        return "names no anchor of " + target.filename().string();
    return std::string();
}

TEST(ShippedManualTest, EveryLinkLeadsToAPlaceInsideTheHelpFolder)
{
    const std::vector<std::filesystem::path> pages = ManualPages();
    ASSERT_FALSE(pages.empty());
    for (const std::filesystem::path& page : pages)
    {
        const std::vector<std::string> links = LinksOf(ReadNativeFile(page.string()));
        // A page without links fails, so a pattern that stops matching is noticed.
        EXPECT_FALSE(links.empty()) << page;
        for (const std::string& link : links)
        {
            const std::string problem = ProblemOf(page, link);
            EXPECT_TRUE(problem.empty()) << page.filename() << ": \"" << link << "\" " << problem;
        }
    }
}

TEST(ShippedManualTest, TheLinkCheckRefusesWhatLeadsNowhere)
{
    // The cases resolve against the real manual, so the ones expected to succeed need its
    // "privacy" and "start" anchors to exist.
    const std::filesystem::path manual = kHelpSources / "en-manual/en-manual.html";
    struct Case
    {
        const char* link;
        bool resolves;
    };
    const Case cases[] = {
        {"#privacy", true},        {"en-manual.html#start", true}, {"#nowhere", false},
        {"missing.html", false},   {"../en-manual/x.html", false}, {"https://example.org/", false},
        {"/etc/passwd", false},    {"en-manual.html#nowhere", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProblemOf(manual, c.link).empty(), c.resolves) << c.link;
}

TEST(ShippedManualTest, TheEnglishManualHasItsSections)
{
    const std::set<std::string> anchors = AnchorsOf(ReadNativeFile((kHelpSources / "en-manual/en-manual.html").string()));
    for (const char* section : {"start", "palette", "placing", "selecting", "undo", "files", "guide", "guide-html", "bom", "privacy"})
        EXPECT_TRUE(anchors.count(section)) << section;
}

} // namespace
} // namespace VARO::TextsTest
