// A configuration file (preferences, settings) loaded, saved and loaded again:
// every section, key and value must come back as it was read. The input also
// gives names and values as the program sets them ("section|key|value|..."):
// what is set and saved must load as it was set.

#include "Resources/Config.h"
#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

using namespace VARO;

namespace {

bool SameKeys(const Config::Section& a, const Config::Section& b)
{
    if (a.GetKeys().GetSize() != b.GetKeys().GetSize())
        return false;
    auto other = b.GetKeys().begin();
    for (const Config::Key* key : a.GetKeys())
    {
        if (!(key->name == (*other)->name) || !(key->value == (*other)->value))
            return false;
        ++other;
    }
    return true;
}

// Loading adds an empty unnamed section when the file has none; it holds nothing.
// Keys above the first header belong to the unnamed section, so a save writes it
// first wherever it was made: it is compared first.
BasicArray<const Config::Section*> SectionsWithContent(const Config& config)
{
    BasicArray<const Config::Section*> sections;
    for (const Config::Section* section : config.GetSections())
    {
        if (section->GetName().IsEmpty() && !section->GetKeys().IsEmpty())
            sections.Append(section);
    }
    for (const Config::Section* section : config.GetSections())
    {
        if (!section->GetName().IsEmpty())
            sections.Append(section);
    }
    return sections;
}

bool SameSections(const Config& a, const Config& b)
{
    const BasicArray<const Config::Section*> ours = SectionsWithContent(a);
    const BasicArray<const Config::Section*> theirs = SectionsWithContent(b);
    if (ours.GetSize() != theirs.GetSize())
        return false;
    for (u32 i = 0; i < ours.GetSize(); ++i)
    {
        if (!(ours[i]->GetName() == theirs[i]->GetName()) || !SameKeys(*ours[i], *theirs[i]))
            return false;
    }
    return true;
}

void CheckSetValuesSave(Fuzz::FuzzMemoryFolder& folder, const String& fields)
{
    BasicArray<String> parts;
    fields.Split(u'|', parts);
    Config config;
    for (u32 i = 0; i + 2 < parts.GetSize(); i += 3)
        config.SetValue(parts[i], parts[i + 1], parts[i + 2]);

    const Path saved = folder.PathTo("set.ini");
    // The format may refuse what it cannot hold; what it saves must load as it was set.
    if (!config.Save(saved, false))
        return;
    Config again;
    Fuzz::Check(again.Load(saved, false), "a saved configuration of set values loads");
    Fuzz::Check(SameSections(config, again), "set names and values load as they were set");
}

} // namespace

KIVMAKER_FUZZ_TARGET(ConfigFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    CheckSetValuesSave(folder, Fuzz::FuzzText::FromBytes(data, size, 512));
    if (!folder.WriteFile("settings.ini", data, size))
        return;
    Config config;
    if (!config.Load(folder.PathTo("settings.ini"), false))
        return;

    const Path saved = folder.PathTo("saved.ini");
    Fuzz::Check(config.Save(saved, false), "a configuration that was read saves");
    Config again;
    Fuzz::Check(again.Load(saved, false), "a saved configuration loads");
    Fuzz::Check(SameSections(config, again), "a saved configuration loads with every section, key and value");
}
