// An XML document read into the editable tree; what reads must save, and the
// saved file must read back to the same tree and the same text. The input is
// also used as a user's text (a model's name and notes) in a document built
// by the program: whatever it holds, the saved document must read back.

#include "Base/AString.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLName.h"
#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

using namespace VARO;

namespace {

bool SameTree(const XMLDOMNode& a, const XMLDOMNode& b)
{
    if (!(a.GetName() == b.GetName()) || a.GetAttributes().GetSize() != b.GetAttributes().GetSize() ||
        a.GetTextLines().GetSize() != b.GetTextLines().GetSize() ||
        a.GetChildren().GetSize() != b.GetChildren().GetSize())
        return false;
    for (u32 i = 0; i < a.GetAttributes().GetSize(); ++i)
    {
        if (!(a.GetAttributes()[i].first == b.GetAttributes()[i].first) ||
            !(a.GetAttributes()[i].second == b.GetAttributes()[i].second))
            return false;
    }
    for (u32 i = 0; i < a.GetTextLines().GetSize(); ++i)
    {
        if (!(a.GetTextLines()[i] == b.GetTextLines()[i]))
            return false;
    }
    for (u32 i = 0; i < a.GetChildren().GetSize(); ++i)
    {
        if (!SameTree(*a.GetChildren()[i], *b.GetChildren()[i]))
            return false;
    }
    return true;
}

// The parser takes a few Latin-1 letters as name characters in a Latin-1 document that it
// refuses in UTF-8; a document named with them cannot be written, and must say so.
bool HoldsOnlyXMLNames(const XMLDOMNode& node)
{
    if (!IsXMLName(node.GetName()))
        return false;
    for (u32 i = 0; i < node.GetAttributes().GetSize(); ++i)
    {
        if (!IsXMLName(node.GetAttributes()[i].first))
            return false;
    }
    for (u32 i = 0; i < node.GetChildren().GetSize(); ++i)
    {
        if (!HoldsOnlyXMLNames(*node.GetChildren()[i]))
            return false;
    }
    return true;
}

void CheckUserTextSaves(Fuzz::FuzzMemoryFolder& folder, const String& userText)
{
    XMLDOM document(String("Model"));
    document.SetAttribute(String("name"), userText);
    RefPointer<XMLDOMNode> note = Make<XMLDOMNode>(String("Note"));
    note->SetText(userText);
    document.AddChild(note.Get());

    const Path saved = folder.PathTo("user.xml");
    Fuzz::Check(document.Save(saved), "a document holding a user's text saves");
    XMLDOM again;
    Fuzz::Check(again.Load(saved), "a saved document holding a user's text reads back");
    if (Fuzz::FuzzText::IsXMLText(userText))
        Fuzz::Check(SameTree(document, again), "a user's text reads back as it was set");
}

} // namespace

KIVMAKER_FUZZ_TARGET(XMLDOMFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    CheckUserTextSaves(folder, Fuzz::FuzzText::FromBytes(data, size, 256));
    if (!folder.WriteFile("document.xml", data, size))
        return;
    XMLDOM document;
    if (!document.Load(folder.PathTo("document.xml")))
        return;
    AString text;
    if (!document.ToUTF8(text))
    {
        Fuzz::Check(!HoldsOnlyXMLNames(document), "a document that was read writes as text");
        return;
    }

    const Path saved = folder.PathTo("saved.xml");
    Fuzz::Check(document.Save(saved), "a document that was read saves");
    XMLDOM again;
    Fuzz::Check(again.Load(saved), "a saved document reads back");
    Fuzz::Check(SameTree(document, again), "a saved document reads back to the same tree");
    AString textAgain;
    Fuzz::Check(again.ToUTF8(textAgain) && textAgain == text, "a saved document reads back to the same text");
}
