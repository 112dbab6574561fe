/*
 * Passes expat's element events to the handlers on top of a stack. Handlers steer the parse by
 * pushing and popping levels as they run, so the first level must be pushed before Parse; with no
 * level left, events are ignored.
 */
#include "KIVLib/Web/XMLHandlerStack.h"

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"

#include <cstring>

namespace VARO {

void XMLHandlerStack::Push(StartHandler start, EndHandler end)
{
    levels.push_back(Level{std::move(start), std::move(end), 0, false});
}

void XMLHandlerStack::Pop()
{
    if (!levels.empty())
        levels.pop_back();
}

void XMLHandlerStack::PushSkip()
{
    Level level;
    level.skipping = true;
    levels.push_back(std::move(level));
}

bool XMLHandlerStack::Parse(const AString& text)
{
    ExpatParser parser(*this);
    return parser.Parse(text);
}

void XMLHandlerStack::OnStartElement(const char* name, const char** attributePairs)
{
    if (levels.empty())
        return;
    Level& level = levels.back();
    if (level.skipping)
    {
        ++level.skipDepth;
        return;
    }
    // The handler may push, which moves nothing in a deque but the end.
    const StartHandler start = level.start;
    if (start)
        start(name, attributePairs);
}

void XMLHandlerStack::OnEndElement(const char* name)
{
    if (levels.empty())
        return;
    Level& level = levels.back();
    // After a skipped a element starts, an inner b raises the depth to 1 and its end tag lowers it
    // to 0; the end tag of a then finds 0 and pops the level.
    if (level.skipping)
    {
        if (level.skipDepth > 0)
            --level.skipDepth;
        else
            Pop();
        return;
    }
    // Copied because the handler may pop its own level, which would destroy the function while it
    // runs.
    const EndHandler end = level.end;
    if (end)
        end(name);
}

bool XMLHandlerStack::FindAttribute(const char** attributePairs, const char* name, String& value)
{
    for (const char** pair = attributePairs; pair && pair[0] && pair[1]; pair += 2)
    {
        if (std::strcmp(pair[0], name) == 0)
        {
            value = DecodeString(TextEncoding::UTF8, pair[1], u32(std::strlen(pair[1])));
            return true;
        }
    }
    return false;
}

} // namespace VARO
