/*
 * Reads the English text table and gathers the text keys that sources, layouts and scripts name as
 * literals. Parsing stores each text under its upper-case key, so whoever looks up a collected key
 * must fold it the same way. Collecting walks folders recursively, picks files by extension and
 * hands each file's contents to the key finder for that kind of file, which works with regular
 * expressions.
 */
#include "ShippedTexts.h"

#include "Base/AString.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Resources/LocalizedTextSource.h"
#include "Support/TestText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace VARO::TextsTest {

namespace {

// The group to return is a parameter because patterns that capture the opening quote have the key
// in group 2, not 1.
std::vector<std::string> Matches(const std::string& text, const std::regex& pattern, int group)
{
    std::vector<std::string> keys;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        keys.push_back((*it)[group].str());
    return keys;
}

// The comparison is exact: extensions include the dot, and ".CPP" does not count as ".cpp".
bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> extensions)
{
    const std::string extension = path.extension().string();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* wanted) { return extension == wanted; });
}

void CollectFrom(const std::string& folder, std::initializer_list<const char*> extensions,
                 std::vector<std::string> (*keysOf)(const std::string&), std::vector<KeyUse>& uses)
{
    const std::filesystem::path root = std::filesystem::path(KIVMAKER_SOURCE_ROOT) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || !HasExtension(entry.path(), extensions))
            continue;
        // The path is kept relative to the source root, so that messages stay short and do not
        // depend on where the tree lies.
        const std::string file = std::filesystem::relative(entry.path(), KIVMAKER_SOURCE_ROOT).string();
        for (const std::string& key : keysOf(ReadNativeFile(entry.path().string())))
            uses.push_back(KeyUse{key, file});
    }
}

} // namespace

std::string FoldKey(const std::string& key)
{
    std::string folded = key;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes of UTF-8 text can be where char is signed.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return folded;
}

std::string ReadNativeFile(const std::string& path)
{
    // Binary mode keeps line ends as they are. A file that fails to open leaves the stream
    // iterator at its end, which gives the empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ParseTexts(const std::string& utf8, ShippedTextMap& texts, std::string& error)
{
    BasicArray<LocalizedTextSource::Entry> entries;
    Refusal problem;
    if (!LocalizedTextSource::Parse(AString(utf8.data(), static_cast<u32>(utf8.size())), entries, problem))
    {
        error = ToStd(problem.GetReason());
        return false;
    }
    // Cleared only once parsing has succeeded: on failure the caller's map keeps its old contents
    // and just the error is set.
    texts.clear();
    for (const LocalizedTextSource::Entry& entry : entries)
    {
        const std::string key = ToStd(entry.first);
        // Keys that differ only in case share one entry, and the later one replaces the earlier.
        texts[FoldKey(key)] = ShippedText{key, ToStd(entry.second)};
    }
    return true;
}

std::string EnglishSourcePath()
{
    return std::string(KIVMAKER_SOURCE_ROOT) + "/Products/KIV/Assets/en/localizedStrings.txt";
}

std::vector<std::string> KeysOfCppSource(const std::string& text)
{
    // A literal key, bare or wrapped in String(...).
    const std::string literal = R"(\s*[({]\s*(?:String\s*\(\s*)?"([^"\\]+)\")";
    // The token must occur in every text its pattern can match, or the quick search below skips
    // real keys. "ocali" is the part that "localize", "Localized" and "LocalizedText" have in
    // common.
    struct Form
    {
        const char* token;
        std::regex pattern;
    };
    static const std::vector<Form> forms = {
        // LocalizedString("KEY") and LocalizedString text("KEY").
        {"LocalizedString", std::regex(R"(\bLocalizedString(?:\s+\w+)?)" + literal)},
        // The helpers that hand a key to the look-up.
        {"ocali", std::regex(R"(\b(?:localize|Localized|LocalizedText))" + literal)},
        // Script text handed over from C++.
        {"GetLocText", std::regex(R"(\bGetLocText)" + literal)},
        // The start-up reports: a value, then the key of the description.
        {"Fail", std::regex(R"re(\bFail\s*\(\s*\w+\s*,\s*"([^"\\]+)")re")},
    };
    std::vector<std::string> keys;
    for (const Form& form : forms)
    {
        // Searching only the files that name the form keeps the walk over the tree quick.
        if (text.find(form.token) == std::string::npos)
            continue;
        // Keys come out grouped by form, not in the order of the text.
        std::vector<std::string> found = Matches(text, form.pattern, 1);
        keys.insert(keys.end(), found.begin(), found.end());
    }
    return keys;
}

std::vector<std::string> KeysOfLayout(const std::string& text)
{
    // The \1 demands the same quote that opened the value, so "DON'T" is read whole, apostrophe
    // included.
    static const std::regex pattern(R"re(\blocText\s*=\s*(["'])(.*?)\1)re");
    return Matches(text, pattern, 2);
}

std::vector<std::string> KeysOfScript(const std::string& text)
{
    // The parenthesis is optional because Lua allows a call with a single string literal to leave
    // it out.
    static const std::regex pattern(R"re(\bGetLocText\s*\(?\s*(["'])(.*?)\1)re");
    return Matches(text, pattern, 2);
}

std::vector<KeyUse> CollectUsedKeys()
{
    // Each occurrence adds an entry, so a key used twice in a file is listed twice.
    std::vector<KeyUse> uses;
    for (const char* folder : {"HBK/Source", "Products/KIV/Source"})
        CollectFrom(folder, {".cpp", ".h", ".mm"}, &KeysOfCppSource, uses);
    CollectFrom("Products/KIV/Assets", {".xml"}, &KeysOfLayout, uses);
    CollectFrom("Products/KIV/Assets", {".lua"}, &KeysOfScript, uses);
    return uses;
}

} // namespace VARO::TextsTest
