#pragma once

#include "Base/Refusal.h"
#include "Base/String.h"
#include "Base/Types.h"

struct XML_ParserStruct;

namespace VARO {

class AString;

// One expat parser that owns its handle and hands the element and text events
// to a handler. The input encoding comes from the document's declaration or
// byte-order mark, UTF-8 otherwise; namespaces are not processed.
class ExpatParser : public Refusal::Stoppable
{
public:
    class Handler
    {
    public:
        virtual void OnStartElement(const char* name, const char** attributePairs) = 0;
        virtual void OnEndElement(const char* name) = 0;
        // The parser may split one run of text into several chunks.
        virtual void OnCharacterData(const char* bytes, int length) = 0;

    protected:
        ~Handler() = default;
    };

    explicit ExpatParser(Handler& handler);
    ~ExpatParser();
    ExpatParser(const ExpatParser&) = delete;
    ExpatParser& operator=(const ExpatParser&) = delete;

    // The whole text in one call, as the last chunk.
    [[nodiscard]] bool Parse(const AString& text);
    // False at the first malformed byte, after `Stop`, or when no parser
    // could be made; the parse cannot go on after that.
    [[nodiscard]] bool Feed(const char* bytes, u32 length, bool isLast);

    // Text events cost a call for every run of white space between elements;
    // a reader that wants text only inside some elements turns them on there.
    void SetCharacterDataWanted(bool wanted);

    // For handlers: ends the parse; no further event reaches the handler,
    // and the reason becomes the error text.
    void Stop(const char* reason) override;
    bool IsStopped() const { return stopped; }

    // Why the parse failed, with the line and column where it stood
    // ("line 3, column 7: mismatched tag"); empty while nothing failed.
    const String& GetErrorText() const { return refusal.GetReason(); }
    const Refusal& GetRefusal() const { return refusal; }
    u32 GetErrorLine() const { return errorLine; }
    u32 GetErrorColumn() const { return errorColumn; }

private:
    static void StartElement(void* userData, const char* name, const char** attributePairs);
    static void EndElement(void* userData, const char* name);
    static void CharacterData(void* userData, const char* bytes, int length);

    void Fail(const char* reason);

    Handler& handler;
    XML_ParserStruct* parser = nullptr;
    bool stopped = false;
    Refusal refusal;
    u32 errorLine = 0;
    u32 errorColumn = 0;
};

} // namespace VARO
