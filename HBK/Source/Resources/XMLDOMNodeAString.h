#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Resources/XMLDOMNodeArena.h"

#include <cstddef>

namespace VARO {

class AStringPool;

// One element of a read-only XML tree that keeps the parser's UTF-8 bytes
// and converts to String only on request. Names compare byte by byte.
class XMLDOMNodeAString : public virtual Object
{
public:
    // Parsed elements come from their document's arena, others stand alone.
    static void* operator new(std::size_t size) { return XMLDOMNodeArena::AllocateAlone(size); }
    static void operator delete(void* memory) { XMLDOMNodeArena::Free(memory); }

    using Attribute = Pair<AString, AString>;

    XMLDOMNodeAString() = default;

    const AString& GetName() const { return name; }
    void GetName(String& out) const;
    void SetName(const AString& newName) { name = newName; }

    // Any UTF-8 bytes of the tree as a String.
    void DecodeText(const AString& utf8, String& out) const;

    void SetAttribute(const AString& attributeName, const AString& value);
    bool GetAttribute(const AString& attributeName, AString& value) const;
    bool GetAttribute(const AString& attributeName, String& value) const;
    // The value itself, null when the element has no such attribute; a reader that
    // looks up its names as literals allocates nothing.
    const AString* FindAttribute(const char* attributeName) const;
    const AString* FindAttribute(const AString& attributeName) const;
    const BasicArray<Attribute>& GetAttributes() const { return attributes; }

    void AddChild(XMLDOMNodeAString* child);
    XMLDOMNodeAString* FindChild(const AString& childName) const;
    XMLDOMNodeAString* FindChild(const char* childName) const;
    const BasicArray<RefPointer<XMLDOMNodeAString>>& GetChildren() const { return children; }

    // The lines joined by one LF byte.
    AString GetText() const;
    void GetText(String& out) const;
    void SetText(const AString& text);
    const BasicArray<AString>& GetTextLines() const { return textLines; }

protected:
    void RemoveContent();

private:
    static void* operator new(std::size_t size, XMLDOMNodeArena& arena) { return arena.Allocate(size); }
    static void operator delete(void* memory, XMLDOMNodeArena&) { XMLDOMNodeArena::Free(memory); }

    friend class XMLDOMAString;

    // Parsed names are unique already (the parser refuses a repeated one),
    // so only the first `earlierCount` attributes, those from before the
    // parse, can hold the name.
    void SetParsedAttribute(Attribute&& attribute, u32 earlierCount);
    // Lines come from `pool` when one is given.
    void SetTextBytes(const char* bytes, u32 length, AStringPool* pool);

    static bool NamesEqual(const AString& a, const AString& b);
    static bool NamesEqual(const AString& a, const char* b, u32 length);
    const AString* FindAttribute(const char* attributeName, u32 length) const;
    XMLDOMNodeAString* FindChild(const char* childName, u32 length) const;

    AString name;
    BasicArray<Attribute> attributes;
    BasicArray<RefPointer<XMLDOMNodeAString>> children;
    BasicArray<AString> textLines;
};

} // namespace VARO
