#pragma once

#include "Base/AString.h"
#include "Base/BasicList.h"
#include "Base/BasicSet.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/File.h"
#include "Storage/Path.h"

namespace VARO {

// An INI-style file in memory: named sections of named keys with text values,
// kept in file order and found by name without case. Read leniently (several
// comment styles, 8-bit or UTF-16 text), written in one fixed layout.
class Config
{
public:
    class Key
    {
    public:
        Key(const String& keyName, const String& keyValue) : name(keyName), value(keyValue) {}

        String name;
        String value;
    };

    struct KeyLess
    {
        bool operator()(const Key* a, const Key* b) const { return a->name.LessNoCase(b->name); }
    };

    class Section
    {
    public:
        explicit Section(const String& sectionName) : name(sectionName) {}
        ~Section();
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        Key* FindKey(const String& keyName) const;
        // Null for an empty name. Callers look the name up first: a second
        // key of a known name joins the list but not the index.
        Key* AddKey(const String& keyName, const String& value);
        bool RemoveKey(const String& keyName);

        const String& GetName() const { return name; }
        const BasicList<Key*>& GetKeys() const { return keys; }

    private:
        String name;
        BasicList<Key*> keys;
        BasicSet<Key*, KeyLess> keyIndex;
    };

    struct SectionLess
    {
        bool operator()(const Section* a, const Section* b) const
        {
            return a->GetName().LessNoCase(b->GetName());
        }
    };

    class KeyEnumerator
    {
    public:
        virtual ~KeyEnumerator() = default;
        // True to go on.
        virtual bool OnKey(const String& name, const String& value) = 0;
    };

    Config() = default;
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    void Clear();
    Section* FindSection(const String& sectionName) const;
    // Null when a section of that name exists; the empty name is allowed.
    Section* AddSection(const String& sectionName);
    const BasicList<Section*>& GetSections() const { return sections; }

    // When the section or key is missing, `value` becomes empty and the result is false.
    bool GetValue(const String& sectionName, const String& keyName, String& value) const;
    // False only for an empty key name.
    bool SetValue(const String& sectionName, const String& keyName, const String& value);
    bool RemoveKey(const String& sectionName, const String& keyName);
    bool EnumerateKeys(const String& sectionName, KeyEnumerator& enumerator) const;

    [[nodiscard]] virtual bool Load(const Path& path, bool keepOpen);
    [[nodiscard]] virtual bool Save(const Path& path, bool keepOpen);

    // The file-free halves of Load and Save. Parsing adds to what is there,
    // starting in the unnamed section, which it creates when missing.
    void ParseText(const String& text);
    bool ParseBytes(const void* bytes, u32 count);
    // Names and values that reading would change are quoted, with \\, \",
    // \r and \n inside the quotes.
    String ToText() const;
    // 8-bit when all text is ASCII without NUL; else FF FE and UTF-16
    // little-endian.
    AString ToBytes() const;

    const Path& GetPath() const { return path; }

private:
    static void AppendSection(String& text, const Section& section);
    // Traces why a load was refused; false.
    static bool Refuse(const Path& refused, const char* reason);
    [[nodiscard]] bool WriteToHeldFile(const AString& bytes);

    BasicList<Section*> sections;
    BasicSet<Section*, SectionLess> sectionIndex;
    Path path;
    RefPointer<File> heldFile;
};

} // namespace VARO
