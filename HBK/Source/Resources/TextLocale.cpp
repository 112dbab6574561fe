/*
 * Finds localised texts by key in one table file per language, reading a file when it is first
 * needed and keeping its texts in memory. SetLanguage works out where the current language's table
 * lies; Lookup and AddTables both read through LoadTable, which stores the texts under the table's
 * full path. As the parser keeps the first text of a key, the order of loading decides which file
 * wins.
 */
#include "Resources/TextLocale.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Resources/TextLocaleInstantiator.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"

namespace VARO {

namespace {

constexpr u32 TextLocaleCode = FourCharCode("TLOC");
const OpenMode ReadModeTextLocale = ModeRead | ModeShareRead;

String LanguagePreferenceKey()
{
    return String("language");
}

// The second key a lookup tries: "Open" becomes "Open_MAC".
String PlatformKeyFor(const String& key)
{
    String platformKey(key);
    platformKey.Append("_MAC");
    return platformKey;
}

} // namespace

RefPointer<TextLocale> TextLocale::Get()
{
    TextLocaleInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(TextLocaleCode, instantiator);
    return RefPointer<TextLocale>(dynamic_cast<TextLocale*>(object.Get()));
}

// Goes through SetLanguage so that the table path is set too; this also writes the same preference
// back.
TextLocale::TextLocale()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String preferred;
    if (preferences && preferences->GetPreference(LanguagePreferenceKey(), preferred))
        SetLanguage(preferred);
}

String TextLocale::TableFileName()
{
    return String("localizedStrings.loc");
}

bool TextLocale::HasTablePath() const
{
    return tablePath.GetDirectory() || !tablePath.GetName().IsEmpty();
}

void TextLocale::SetLanguage(const String& newLanguage)
{
    language = newLanguage;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences)
        preferences->SetPreference(LanguagePreferenceKey(), newLanguage);
    // Cleared first, so that each early return below leaves HasTablePath false rather than the
    // previous language's path.
    tablePath = Path();
    // The name comes from preferences: it must stay one folder of the assets.
    if (!Directory::IsSafeComponentName(newLanguage))
        return;
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(AssetFolderId, true);
    if (!assets)
        return;
    const RefPointer<Directory> languageFolder = assets->OpenDirectory(newLanguage, false);
    if (!languageFolder)
        return;
    Path path;
    path.SetFromElement(languageFolder.Get());
    if (path.Append(TableFileName()))
        tablePath = path;
}

bool TextLocale::Lookup(const Path& table, const String& key, String& text)
{
    // Held while the file is read as well, so two threads wanting the same table do not both load
    // it.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    text.Clear();
    const String tableName = table.GetString(true);
    // A file that cannot be opened or read is not registered, so the next lookup tries it again.
    if (!tables.Contains(tableName))
    {
        const RefPointer<File> file = table.OpenFile(ReadModeTextLocale, false);
        if (!file || !LoadTable(file.Get(), tableName))
            return false;
    }
    const LocalizedTextMap& texts = tables[tableName];
    const String* found = texts.Lookup(key);
    if (found == nullptr)
        found = texts.Lookup(PlatformKeyFor(key));
    if (found == nullptr)
        return false;
    text = *found;
    return true;
}

bool TextLocale::AddTables(Directory* folder)
{
    if (!HasTablePath() || folder == nullptr)
        return false;
    String relative(language);
    relative.Append(u'/');
    relative.Append(TableFileName());
    const RefPointer<File> file = folder->OpenFile(relative, ReadModeTextLocale, false, nullptr);
    if (!file)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The language's own table first: once the merged texts stand under its name, a lookup
    // would never read it, and every text of its own would show as its key.
    const String tableName = tablePath.GetString(true);
    if (!tables.Contains(tableName))
    {
        // A missing own file is no failure, and the merged texts then stand alone; one that opens
        // but does not load ends the merge.
        const RefPointer<File> own = tablePath.OpenFile(ReadModeTextLocale, false);
        if (own && !LoadTable(own.Get(), tableName))
            return false;
    }
    // Parse skips keys already present, so the texts loaded above or by earlier merges win.
    return LoadTable(file.Get(), tableName);
}

bool TextLocale::LoadTable(File* file, const String& tableName)
{
    // An empty file counts as a table without texts; the parser would read its format as 0 and
    // report failure.
    if (file->GetSize() == 0)
    {
        tables[tableName];
        return true;
    }
    AString bytes;
    if (!ReadFileToAString(file, bytes))
        return false;
    // A table of an unknown format stays registered and empty, so the file
    // is not read again.
    LocalizedTextMap& texts = tables[tableName];
    return LocalizedTextTable::Parse(bytes.GetData(), bytes.GetLength(), texts);
}

} // namespace VARO
