#pragma once

#include <map>
#include <string>
#include <vector>

namespace VARO::TextsTest {

// One text of a table: the key as written, and the text.
struct ShippedText
{
    std::string key;
    std::string text;
};

// The texts of a source or a dumped table, by the key in upper case (the look-up
// compares keys without case).
using ShippedTextMap = std::map<std::string, ShippedText>;

// The key as the look-up compares it.
std::string FoldKey(const std::string& key);

// The file's bytes; empty when it cannot be read.
std::string ReadNativeFile(const std::string& path);

// Parses "KEY<TAB>text" lines as the text tool does; false with the tool's message.
bool ParseTexts(const std::string& utf8, ShippedTextMap& texts, std::string& error);

// The English source of the shipped table.
std::string EnglishSourcePath();

// A key looked up somewhere, and the file that looks it up.
struct KeyUse
{
    std::string key;
    std::string file;
};

// The keys a C++ source hands to the look-up as literals.
std::vector<std::string> KeysOfCppSource(const std::string& text);
// The keys of the "locText" attributes of a layout.
std::vector<std::string> KeysOfLayout(const std::string& text);
// The keys a script passes to GetLocText as literals.
std::vector<std::string> KeysOfScript(const std::string& text);

// Every key used in the program's C++ sources, its layouts and its scripts.
std::vector<KeyUse> CollectUsedKeys();

} // namespace VARO::TextsTest
