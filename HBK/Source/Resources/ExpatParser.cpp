/*
 * Feeds XML bytes to expat and forwards its events to a handler, keeping the first failure as the
 * error text. The object registers itself as user data, through which the static callbacks find it
 * again. Feed, Stop and Fail share the refusal: once it is set, Feed returns false at once.
 */
#include "Resources/ExpatParser.h"

#include "Base/AString.h"

#include <expat.h>

#include <climits>

namespace VARO {

ExpatParser::ExpatParser(Handler& eventHandler) : handler(eventHandler)
{
    parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ExpatParser::StartElement, &ExpatParser::EndElement);
    XML_SetCharacterDataHandler(parser, &ExpatParser::CharacterData);
}

ExpatParser::~ExpatParser()
{
    if (parser != nullptr)
        XML_ParserFree(parser);
}

bool ExpatParser::Parse(const AString& text)
{
    return Feed(text.GetData(), text.GetLength(), true);
}

bool ExpatParser::Feed(const char* bytes, u32 length, bool isLast)
{
    if (refusal.IsRefused())
        return false;
    if (parser == nullptr)
    {
        Fail("no XML parser could be made");
        return false;
    }
    // Expat takes the length as an int, and a larger value would not fit.
    if (length > static_cast<u32>(INT_MAX))
    {
        Fail("the text is too large");
        return false;
    }
    const bool parsed = XML_Parse(parser, length == 0 ? "" : bytes, static_cast<int>(length),
                                  isLast ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR;
    if (parsed && !stopped)
        return true;
    // A stop names its own reason; otherwise the parser says what it found.
    Fail(stopped ? nullptr : XML_ErrorString(XML_GetErrorCode(parser)));
    return false;
}

void ExpatParser::SetCharacterDataWanted(bool wanted)
{
    if (parser != nullptr)
        XML_SetCharacterDataHandler(parser, wanted ? &ExpatParser::CharacterData : nullptr);
}

// Meant to be called from inside an event. The reason is recorded here, so the Fail call in Feed
// that follows finds the refusal set and does not replace it. XML_FALSE makes the stop final
// rather than a pause.
void ExpatParser::Stop(const char* reason)
{
    if (stopped)
        return;
    stopped = true;
    Fail(reason);
    if (parser != nullptr)
        XML_StopParser(parser, XML_FALSE);
}

void ExpatParser::Fail(const char* reason)
{
    // The first failure wins, because later ones are often only its consequences.
    if (refusal.IsRefused())
        return;
    if (parser != nullptr)
    {
        errorLine = static_cast<u32>(XML_GetCurrentLineNumber(parser));
        // Expat counts columns from 0.
        errorColumn = static_cast<u32>(XML_GetCurrentColumnNumber(parser)) + 1;
    }
    String text("line ");
    text.Append(errorLine);
    text.Append(", column ");
    text.Append(errorColumn);
    text.Append(": ");
    text.Append(reason != nullptr ? reason : "the parse was stopped");
    refusal.Refuse(text);
}

// Expat may still deliver events after a stop; they go nowhere.
void ExpatParser::StartElement(void* userData, const char* name, const char** attributePairs)
{
    ExpatParser& self = *static_cast<ExpatParser*>(userData);
    if (!self.stopped)
        self.handler.OnStartElement(name, attributePairs);
}

void ExpatParser::EndElement(void* userData, const char* name)
{
    ExpatParser& self = *static_cast<ExpatParser*>(userData);
    if (!self.stopped)
        self.handler.OnEndElement(name);
}

void ExpatParser::CharacterData(void* userData, const char* bytes, int length)
{
    ExpatParser& self = *static_cast<ExpatParser*>(userData);
    if (!self.stopped)
        self.handler.OnCharacterData(bytes, length);
}

} // namespace VARO
