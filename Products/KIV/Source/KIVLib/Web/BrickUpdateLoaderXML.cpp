/*
 * Reads a version and three lists of file paths from an XML update description. Load takes the
 * whole file as text, and the reader parses it with a stack of handlers, one level each for the
 * document, the update element and a list inside it. Each level pushes the handlers for the next
 * and pops them at its own end tag. Paths go straight into the caller's lists, after whatever
 * these already hold, so a failed parse can leave some behind.
 */
#include "KIVLib/Web/BrickUpdateLoaderXML.h"

#include "Base/AString.h"
#include "Base/ValueText.h"
#include "KIVLib/Web/XMLHandlerStack.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"

#include <cstring>
#include <string>

namespace VARO {

namespace {

class BrickUpdateReader : public XMLHandlerStack
{
public:
    BrickUpdateReader(Version& versionOut, BasicArray<String>& addOut, BasicArray<String>& overwriteOut,
                      BasicArray<String>& removeOut)
        : version(versionOut), add(addOut), overwrite(overwriteOut), remove(removeOut)
    {
        // The bottom level has nothing to pop at an end tag, so it stays for the whole parse.
        Push([this](const char* name, const char** attributes) { StartDocument(name, attributes); },
             [](const char*) {});
    }

private:
    void StartDocument(const char* name, const char** attributes)
    {
        if (std::strcmp(name, "update") != 0)
            return PushSkip();
        String text;
        u32 position = 0;
        // Parsed into a copy, so a missing or unreadable version leaves the caller's value
        // unchanged.
        Version read = version;
        if (FindAttribute(attributes, "version", text) && FromString(read, text, position))
            version = read;
        Push([this](const char* child, const char**) { StartUpdate(child); },
             [this](const char* child) { EndNamed(child, "update"); });
    }

    void StartUpdate(const char* name)
    {
        BasicArray<String>* list = nullptr;
        if (std::strcmp(name, "add") == 0)
            list = &add;
        else if (std::strcmp(name, "overwrite") == 0)
            list = &overwrite;
        else if (std::strcmp(name, "remove") == 0)
            list = &remove;
        if (!list)
            return PushSkip();
        // Copied because the end handler runs later, when the parser's name pointer may no longer
        // be valid.
        const std::string own = name;
        Push([this, list](const char* child, const char** attributes) { StartList(*list, child, attributes); },
             [this, own](const char* child) { EndNamed(child, own.c_str()); });
    }

    void StartList(BasicArray<String>& list, const char* name, const char** attributes)
    {
        String path;
        // A file element without a path adds nothing. Duplicates are kept, in document order.
        if (std::strcmp(name, "file") == 0 && FindAttribute(attributes, "path", path))
            list.Append(path);
        // Runs for accepted files too, so nothing nested inside one is taken as a list entry.
        PushSkip();
    }

    void EndNamed(const char* name, const char* own)
    {
        if (std::strcmp(name, own) == 0)
            Pop();
    }

    Version& version;
    BasicArray<String>& add;
    BasicArray<String>& overwrite;
    BasicArray<String>& remove;
};

} // namespace

bool BrickUpdateLoaderXML::Load(File* file, Version& version, BasicArray<String>& add,
                                BasicArray<String>& overwrite, BasicArray<String>& remove)
{
    AString text;
    // Rewinds first, as the file may have been read before.
    if (!file || !file->Seek(0) || !ReadFileToAString(file, text))
        return false;
    BrickUpdateReader reader(version, add, overwrite, remove);
    return reader.Parse(text);
}

bool BrickUpdateLoaderXML::Load(File* file, BasicArray<String>& add, BasicArray<String>& overwrite,
                                BasicArray<String>& remove)
{
    // Takes the version for callers that want only the lists.
    Version dropped{0, 0, 0, 0};
    return Load(file, dropped, add, overwrite, remove);
}

} // namespace VARO
