#include "Plugins/QbzMetadataImporter.h"

#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzModelFile.h"
#include "Storage/Path.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {

namespace {

void AddDistinct(BasicArray<String>& texts, const String& text)
{
    if (!texts.Contains(text))
        texts.Append(text);
}

// The last value of the key, or empty.
String LastValue(const StorageScene2::Meta& meta, const char* key)
{
    String found;
    for (const StorageScene2::Attribute& attribute : meta.attributes)
    {
        if (attribute.key == String(key))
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

void AddEveryName(const StorageScene2::Meta& meta, BasicArray<String>& texts)
{
    for (const StorageScene2::Attribute& attribute : meta.attributes)
    {
        if (attribute.key == String("name"))
            AddDistinct(texts, attribute.value);
    }
}

void AddDescription(const StorageScene2::Meta& meta, BasicArray<QbzMetadata::Description>& descriptions)
{
    String language = LastValue(meta, "lang");
    if (language.IsEmpty())
        language = String("en");
    for (const QbzMetadata::Description& description : descriptions)
    {
        if (description.language == language)
            return;
    }
    descriptions.Append(QbzMetadata::Description{language, meta.value});
}

std::string ToUTF8Text(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

} // namespace

bool QbzMetadataImporter::Import(const Path& file, QbzMetadata& metadata)
{
    const Path modelPath = QbzModelFile(file).ModelPath();
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> version5 = Make<ModelLoaderQBZML5>();
    String version("5");
    if (!version5->Load(modelPath, *model, 0))
    {
        if ((version5->GetErrorFlags() & OlderVersionErrors) == 0)
            return false;
        model = Make<StorageScene2>();
        RefPointer<ModelLoaderQBZML4> version4 = Make<ModelLoaderQBZML4>();
        if (!version4->Load(modelPath, *model, 0))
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
    for (const StorageScene2::Meta& meta : model.metas)
    {
        if (meta.name == String("Application"))
        {
            // The first application named keeps the creator.
            if (metadata.creator.IsEmpty())
                metadata.creator = CreatorText(meta);
        }
        else if (meta.name == String("Brand"))
        {
            AddEveryName(meta, metadata.keywords);
        }
        else if (meta.name == String("Author"))
        {
            AddEveryName(meta, metadata.authors);
        }
        else if (meta.name == String("Description"))
        {
            AddDescription(meta, metadata.descriptions);
        }
    }
}

void QbzMetadataImporter::GatherBricks(const StorageScene2& model, QbzMetadata& metadata)
{
    std::vector<std::string> designs;
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
    {
        ++metadata.numberOfBricks;
        String design;
        design.Append(brick->designID);
        const std::string text = ToUTF8Text(design);
        if (std::find(designs.begin(), designs.end(), text) == designs.end())
            designs.push_back(text);
    }
    std::sort(designs.begin(), designs.end());
    for (const std::string& design : designs)
        metadata.listOfBricks.Append(String(design.c_str()));
}

} // namespace VARO
