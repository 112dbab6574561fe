#include "Plugins/QbzMetadataImporter.h"

#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzModelFile.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace VARO {

namespace {

// A file may name hundreds of thousands of authors or brands: the texts a list holds are
// looked up in a hash set of their UTF-16 units, never in the list.
using QbzSeenTexts = std::unordered_set<std::u16string>;

// True when the text was not seen before.
bool FirstSighting(QbzSeenTexts& seen, const String& text)
{
    return seen.insert(std::u16string(text.GetUTF16(), text.GetLength())).second;
}

void AddDistinct(BasicArray<String>& texts, QbzSeenTexts& seen, const String& text)
{
    if (FirstSighting(seen, text))
        texts.Append(text);
}

// The last value of the key, or empty.
String LastValue(const StorageScene2::Meta& meta, const char* key)
{
    const String wanted(key);
    String found;
    for (const StorageScene2::Attribute& attribute : meta.attributes)
    {
        if (attribute.key == wanted)
            found = attribute.value;
    }
    return found;
}

String CreatorText(const StorageScene2::Meta& meta)
{
    String creator = LastValue(meta, "name");
    if (creator.IsEmpty())
        return creator;
    const String major = LastValue(meta, "versionMajor");
    if (major.IsEmpty())
        return creator;
    creator.Append(String(" ")).Append(major);
    const String minor = LastValue(meta, "versionMinor");
    if (!minor.IsEmpty())
        creator.Append(String(".")).Append(minor);
    return creator;
}

void AddEveryName(const StorageScene2::Meta& meta, BasicArray<String>& texts, QbzSeenTexts& seen)
{
    const String name("name");
    for (const StorageScene2::Attribute& attribute : meta.attributes)
    {
        if (attribute.key == name)
            AddDistinct(texts, seen, attribute.value);
    }
}

// The first description of each language.
void AddDescription(const StorageScene2::Meta& meta, BasicArray<QbzMetadata::Description>& descriptions,
                    QbzSeenTexts& languages)
{
    String language = LastValue(meta, "lang");
    if (language.IsEmpty())
        language = String("en");
    if (FirstSighting(languages, language))
        descriptions.Append(QbzMetadata::Description{language, meta.value});
}

// A design's decimal digits in place: a model may name a hundred thousand designs, and
// sorting them as text is then sorting short byte strings.
struct QbzDesignText
{
    explicit QbzDesignText(u32 design)
    {
        length = static_cast<u32>(std::to_chars(digits, digits + sizeof digits - 1, design).ptr - digits);
        digits[length] = '\0';
    }

    bool operator<(const QbzDesignText& other) const
    {
        const int order = std::memcmp(digits, other.digits, std::min(length, other.length));
        return order != 0 ? order < 0 : length < other.length;
    }

    char digits[11];
    u32 length;
};

} // namespace

bool QbzMetadataImporter::Import(const Path& file, QbzMetadata& metadata)
{
    const Path modelPath = QbzModelFile(file).ModelPath();
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> version5 = Make<ModelLoaderQBZML5>();
    String version("5");
    // A broken part or instruction does not change what the model is about.
    if (!version5->Load(modelPath, *model, 0) && !version5->KeepsModelDespiteFaults())
    {
        if ((version5->GetErrorFlags() & OlderVersionErrors) == 0)
            return false;
        model = Make<StorageScene2>();
        RefPointer<ModelLoaderQBZML4> version4 = Make<ModelLoaderQBZML4>();
        if (!version4->Load(modelPath, *model, 0) && !version4->KeepsModelDespiteFaults())
            return false;
        version = String("4");
    }

    QbzMetadata gathered;
    gathered.version = version;
    GatherMetas(*model, gathered);
    GatherBricks(*model, gathered);
    metadata = gathered;
    return true;
}

void QbzMetadataImporter::GatherMetas(const StorageScene2& model, QbzMetadata& metadata)
{
    QbzSeenTexts keywords;
    QbzSeenTexts authors;
    QbzSeenTexts languages;
    const String application("Application");
    const String brand("Brand");
    const String author("Author");
    const String description("Description");
    for (const StorageScene2::Meta& meta : model.metas)
    {
        if (meta.name == application)
        {
            // The first application named keeps the creator.
            if (metadata.creator.IsEmpty())
                metadata.creator = CreatorText(meta);
        }
        else if (meta.name == brand)
        {
            AddEveryName(meta, metadata.keywords, keywords);
        }
        else if (meta.name == author)
        {
            AddEveryName(meta, metadata.authors, authors);
        }
        else if (meta.name == description)
        {
            AddDescription(meta, metadata.descriptions, languages);
        }
    }
}

void QbzMetadataImporter::GatherBricks(const StorageScene2& model, QbzMetadata& metadata)
{
    std::unordered_set<u32> distinct;
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
    {
        ++metadata.numberOfBricks;
        distinct.insert(brick->designID);
    }
    // Sorted as text, as an indexer lists them.
    std::vector<QbzDesignText> designs;
    designs.reserve(distinct.size());
    for (u32 design : distinct)
        designs.emplace_back(design);
    std::sort(designs.begin(), designs.end());
    metadata.listOfBricks.Reserve(metadata.listOfBricks.GetSize() + static_cast<u32>(designs.size()));
    for (const QbzDesignText& design : designs)
        metadata.listOfBricks.Append(String(design.digits));
}

} // namespace VARO
