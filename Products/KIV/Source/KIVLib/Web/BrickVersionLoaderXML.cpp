/*
 * Parses the list of brick sets into a map from version to file name and works out whether a full
 * update is among them. The reader follows the nesting BrickSets, BrickSet, File with one pair of
 * handlers per level, keeping the current set's version and kind in members while its children are
 * read. Load runs the reader first and drops the sets a full update makes needless only after the
 * whole text has parsed.
 */
#include "KIVLib/Web/BrickVersionLoaderXML.h"

#include "Base/AString.h"
#include "Base/ValueText.h"
#include "KIVLib/Web/XMLHandlerStack.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"

#include <cstring>

namespace VARO {

namespace {

// On each path a start handler pushes exactly one entry, its own or a skip, so that the end of an
// element finds the entry its start pushed. A new handler that returns without pushing would put
// the levels out of step.
class BrickVersionReader : public XMLHandlerStack
{
public:
    BrickVersionReader(BasicMap<Version, String, Less<Version>>& filesOut, Version installed)
        : files(filesOut), installedVersion(installed)
    {
        Push([this](const char* name, const char**) { StartDocument(name); }, [](const char*) {});
    }

    // The newest full update above the installed set; 0 when there is none.
    const Version& GetNewestFullUpdate() const { return newestFullUpdate; }

private:
    void StartDocument(const char* name)
    {
        if (std::strcmp(name, "BrickSets") != 0)
            return PushSkip();
        Push([this](const char* child, const char** attributes) { StartSets(child, attributes); },
             [this](const char* child) { EndNamed(child, "BrickSets"); });
    }

    void StartSets(const char* name, const char** attributes)
    {
        if (std::strcmp(name, "BrickSet") != 0)
            return PushSkip();
        setVersion = Version{0, 0, 0, 0};
        setIsFullUpdate = false;
        String text;
        u32 position = 0;
        if (FindAttribute(attributes, "version", text))
            FromString(setVersion, text, position);
        bool fullUpdate = false;
        if (FindAttribute(attributes, "fullUpdate", text) && FromString(fullUpdate, text))
            setIsFullUpdate = fullUpdate;
        Push([this](const char* child, const char** childAttributes) { StartSet(child, childAttributes); },
             [this](const char* child) { EndNamed(child, "BrickSet"); });
    }

    void StartSet(const char* name, const char** attributes)
    {
        // The content of a set that is not newer is of no interest at all.
        if (!(setVersion > installedVersion))
            return PushSkip();
        if (std::strcmp(name, "File") != 0)
            return PushSkip();
        String fileName;
        if (!FindAttribute(attributes, "name", fileName))
            return PushSkip();
        // Noted only once the set has shown a named file. A full update without one therefore
        // cannot cause the older sets to be dropped.
        if (setIsFullUpdate && setVersion > newestFullUpdate)
            newestFullUpdate = setVersion;
        // One name is kept per version: a second File in the set, or a later set of the same
        // version, replaces the first.
        files[setVersion] = fileName;
        PushSkip();
    }

    void EndNamed(const char* name, const char* own)
    {
        if (std::strcmp(name, own) == 0)
            Pop();
    }

    BasicMap<Version, String, Less<Version>>& files;
    Version installedVersion;
    Version setVersion{0, 0, 0, 0};
    bool setIsFullUpdate = false;
    Version newestFullUpdate{0, 0, 0, 0};
};

} // namespace

bool BrickVersionLoaderXML::Load(File* file, BasicMap<Version, String, Less<Version>>& files, bool& fullUpdate,
                                 Version installedVersion)
{
    AString text;
    if (!file || !file->Seek(0) || !ReadFileToAString(file, text))
        return false;
    BrickVersionReader reader(files, installedVersion);
    if (!reader.Parse(text))
        return false;
    fullUpdate = false;
    const Version newest = reader.GetNewestFullUpdate();
    // With 1.0 installed and the sets 1.1, 2.0 (full) and 2.1 listed, newest is 2.0: 1.1 is
    // erased, 2.0 and 2.1 stay. Entries the caller had put in the map before are pruned by the
    // same test.
    if (newest > Version{0, 0, 0, 0})
    {
        fullUpdate = true;
        // Erase returns the entry to go on with, so the loop steps forward itself only past an
        // entry it keeps.
        for (auto entry = files.begin(); entry != files.end();)
            entry = entry->first < newest ? files.Erase(entry) : std::next(entry);
    }
    return true;
}

} // namespace VARO
