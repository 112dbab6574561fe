#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Resources/LocalizedTextTable.h"
#include "Storage/Path.h"

#include <mutex>

namespace VARO {

class Directory;
class File;

// The process-wide keeper of the localised text tables: the current
// language, where its "localizedStrings.loc" lies, and the tables read so
// far, keyed by the full path of their file. Lookups may come from any thread.
class TextLocale : public virtual Object
{
public:
    // The special folder that holds one folder per language.
    static constexpr u32 AssetFolderId = 9;

    // The singleton under 'TLOC', made on first use.
    static RefPointer<TextLocale> Get();

    // Takes the language from the preference "language" when there is one.
    TextLocale();

    // Also stores the preference "language". Tables read earlier stay.
    void SetLanguage(const String& newLanguage);
    const String& GetLanguage() const { return language; }
    // No directory and an empty name while no language folder was found.
    const Path& GetTablePath() const { return tablePath; }
    bool HasTablePath() const;

    // The text of `key`, else of key + "_MAC"; the table file is read on the
    // first lookup that needs it.
    bool Lookup(const Path& table, const String& key, String& text);
    // Merges "<language>/localizedStrings.loc" of `folder` into the current
    // table; keys already there keep their texts.
    bool AddTables(Directory* folder);

private:
    static String TableFileName();
    [[nodiscard]] bool LoadTable(File* file, const String& tableName);

    String language;
    Path tablePath;
    BasicMap<String, LocalizedTextMap, StringCaseInsensitiveLess<String>> tables;
    std::recursive_mutex mutex;
};

} // namespace VARO
