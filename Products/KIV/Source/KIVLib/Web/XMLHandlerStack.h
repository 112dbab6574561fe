#pragma once

#include "Resources/ExpatParser.h"

#include <deque>
#include <functional>

namespace VARO {

class AString;
class String;

// An expat reader that keeps one pair of element handlers per level of the document:
// a known element pushes the next level's pair, its end tag pops it. An unknown element
// is skipped whole, however deep it nests.
class XMLHandlerStack : private ExpatParser::Handler
{
public:
    using StartHandler = std::function<void(const char* name, const char** attributePairs)>;
    using EndHandler = std::function<void(const char* name)>;

    XMLHandlerStack() = default;
    virtual ~XMLHandlerStack() = default;

    void Push(StartHandler start, EndHandler end);
    void Pop();
    // Skips the element just started, with everything inside it.
    void PushSkip();
    bool Parse(const AString& text);

    // The value of the attribute, decoded from UTF-8; false when it is absent.
    static bool FindAttribute(const char** attributePairs, const char* name, String& value);

private:
    struct Level
    {
        StartHandler start;
        EndHandler end;
        // Open elements inside a skipped one.
        unsigned skipDepth = 0;
        bool skipping = false;
    };

    void OnStartElement(const char* name, const char** attributePairs) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char*, int) override {}

    std::deque<Level> levels;
};

} // namespace VARO
