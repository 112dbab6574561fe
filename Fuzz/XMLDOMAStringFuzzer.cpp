// An XML document read into the 8-bit read-only tree (the form model and
// database files are read in), once with a root tester that lets the parse go
// on, once with one that stops it at the root and once with one that leaves
// elements out.

#include "Base/AString.h"
#include "Base/String.h"
#include "Resources/XMLDOMAString.h"
#include "Resources/XMLDOMNodeAStringTester.h"
#include "Storage/File.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

// Lets the parse go on and counts its calls, so the target can check that it was asked exactly
// once.
class AcceptingTester : public XMLDOMNodeAStringTester
{
public:
    bool Test(XMLDOMNodeAString* root) override
    {
        // Being asked before any child exists is what lets a tester stop a parse early, at the
        // root.
        Fuzz::Check(root != nullptr && root->GetChildren().IsEmpty(),
                    "the tester sees the root before its children");
        ++calls;
        return true;
    }
    u32 calls = 0;
};

// Its refusal must make the load fail, even for a well-formed document.
class RefusingTester : public XMLDOMNodeAStringTester
{
public:
    bool Test(XMLDOMNodeAString*) override { return false; }
};

// Leaves out every element whose name starts with an odd byte.
class LeavingOutTester : public XMLDOMNodeAStringTester
{
public:
    bool Test(XMLDOMNodeAString*) override { return true; }

    // Takes the chain of open elements from the root down, count of them, and the name of the
    // element to decide on. Since a left-out element must not hold others, none may appear in the
    // chain below the root.
    bool Keep(const XMLDOMNodeAString* const* open, u32 count, const char* name) override
    {
        Fuzz::Check(count != 0 && open[0] == root, "the open elements start at the root");
        // The root is never asked about.
        for (u32 i = 1; i < count; ++i)
            Fuzz::Check(open[i] != nullptr && !IsLeftOut(open[i]->GetName().GetData()),
                        "only kept elements hold others");
        return !IsLeftOut(name);
    }

    // The lowest bit of the first byte decides: a name starting with 'a' (0x61) is left out, one
    // with 'b' (0x62) is kept. An empty name starts with its NUL and is kept.
    static bool IsLeftOut(const char* name) { return (static_cast<unsigned char>(name[0]) & 1) != 0; }

    // Must be set to the document before the load, because Keep compares the first open element
    // with it.
    const XMLDOMNodeAString* root = nullptr;
};

// Looks at the children only, so a root with an odd first byte is accepted; Keep has no say over
// the root.
void CheckNoneLeftOut(const XMLDOMNodeAString& node)
{
    for (const RefPointer<XMLDOMNodeAString>& child : node.GetChildren())
    {
        Fuzz::Check(!LeavingOutTester::IsLeftOut(child->GetName().GetData()), "a left-out element is not in the tree");
        CheckNoneLeftOut(*child);
    }
}

// Every conversion a reader of the tree may ask for.
void ReadTree(const XMLDOMNodeAString& node, u32 depth)
{
    // The document counts as depth 0 and each level of children adds one, which also bounds this
    // recursion.
    Fuzz::Check(depth <= XMLDOMAString::MaximumDepth + 1, "a tree is no deeper than the limit");
    String text;
    node.GetName(text);
    node.GetText(text);
    for (const XMLDOMNodeAString::Attribute& attribute : node.GetAttributes())
    {
        String value;
        Fuzz::Check(node.GetAttribute(attribute.first, value), "a listed attribute is found by its name");
    }
    for (const RefPointer<XMLDOMNodeAString>& child : node.GetChildren())
        ReadTree(*child, depth + 1);
}

// Opens the file anew for each load, so that no parse depends on where an earlier one left its
// File.
bool LoadWith(Fuzz::FuzzMemoryFolder& folder, XMLDOMAString& document, XMLDOMNodeAStringTester* tester)
{
    RefPointer<File> file = folder.Get()->OpenFile(String("model.xml"), ModeRead, false, nullptr);
    Fuzz::Check(static_cast<bool>(file), "the input file opens");
    return document.Load(file.Get(), tester);
}

} // namespace

KIVMAKER_FUZZ_TARGET(XMLDOMAStringFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("model.xml", data, size))
        return;

    // The outcome of this first load is the measure for the later ones, which must accept or
    // refuse the same input.
    RefPointer<AcceptingTester> accepting = Make<AcceptingTester>();
    RefPointer<XMLDOMAString> document = Make<XMLDOMAString>();
    const bool accepted = LoadWith(folder, *document, accepting.Get());
    if (accepted)
    {
        Fuzz::Check(accepting->calls == 1, "the tester sees the root once");
        ReadTree(*document, 0);
    }

    // Must hold for every input: a malformed document fails by itself, a well-formed one by the
    // tester. The temporary tester lives until the end of the whole expression, so it outlasts the
    // load.
    RefPointer<XMLDOMAString> refused = Make<XMLDOMAString>();
    Fuzz::Check(!LoadWith(folder, *refused, Make<RefusingTester>().Get()),
                "a refusing tester fails the parse");
    // A failed load must not leave a half-built tree for a caller to read.
    Fuzz::Check(refused->GetName().IsEmpty() && refused->GetChildren().IsEmpty() &&
                    refused->GetAttributes().IsEmpty(),
                "a refused document is left empty");

    // A null tester means the root is not tested, which must give the same outcome as a tester
    // that agrees.
    RefPointer<XMLDOMAString> untested = Make<XMLDOMAString>();
    Fuzz::Check(LoadWith(folder, *untested, nullptr) == accepted, "a tester that accepts changes nothing");

    RefPointer<XMLDOMAString> thinned = Make<XMLDOMAString>();
    RefPointer<LeavingOutTester> leavingOut = Make<LeavingOutTester>();
    leavingOut->root = thinned.Get();
    // Leaving elements out must not hide errors inside them: input that fails to parse whole must
    // fail here too.
    Fuzz::Check(LoadWith(folder, *thinned, leavingOut.Get()) == accepted,
                "what is left out is parsed all the same");
    CheckNoneLeftOut(*thinned);
}
