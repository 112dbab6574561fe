/*
 * Turns the service's start-up reply into the configuration that the rest of the program queries.
 * SetInitializeResult drives the readers: comma-separated lists become collections and countries,
 * and an XML element fills one URL map per purpose, keyed by brand. Currencies come last because
 * they are matched to countries already stored. The getters then serve these members, some of them
 * choosing the entry of the application's current brand.
 */
#include "KIVLib/Web/KIVWebCommunicator.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Preferences.h"
#include "Base/Version.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Resources/XMLDOMNode.h"

namespace VARO {

namespace {

class KIVWebCommunicatorInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<KIVWebCommunicator>(); }
};

// An empty URL comes back as "/", so callers cannot tell a missing address by testing for
// emptiness.
String WithTrailingSlash(const String& url)
{
    String result = url;
    if (!result.EndsWith(u'/'))
        result += "/";
    return result;
}

KIVBrands CurrentBrand()
{
    // Without application services, KIVBrand stands in, so the per-brand getters still have a key
    // to look up.
    const ApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetBrand() : KIVBrand;
}

// The text before the first "|" is the name; after it, a version when it reads as one.
PaletteName ReadCollection(const String& entry)
{
    PaletteName collection;
    const u32 bar = entry.Find(u'|');
    collection.name = bar == String::npos ? entry : entry.SubString(0, bar);
    if (bar != String::npos)
    {
        u32 position = 0;
        // A suffix that does not read as a version costs only the version: the entry keeps its
        // name, and the version is reset so that nothing of a failed read remains.
        if (!FromString(collection.version, entry.SubString(bar + 1), position))
            collection.version = Version{};
    }
    return collection;
}

} // namespace

KIVWebCommunicator* KIVWebCommunicator::Get()
{
    KIVWebCommunicatorInstantiator instantiator;
    // The local reference ends with this function, so the plain pointer returned stays valid only
    // while the registry holds the object.
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("WEBC"), instantiator);
    return dynamic_cast<KIVWebCommunicator*>(object.Get());
}

KIVWebCommunicator::KIVWebCommunicator()
{
    // This single URL comes from the preferences, not from a reply, and is separate from the
    // per-brand price files.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("BrickPricesFileURL"), brickPricesFileURL);
}

void KIVWebCommunicator::SetInitializeResult(const InitializeFabrikorResult& result)
{
    collectionURL = WithTrailingSlash(result.collectionURL);
    ReadCollections(result.collections);
    geometryURL = WithTrailingSlash(result.geometryURL);
    installerURLPC = result.installerURL_PC;
    installerURLMAC = result.installerURL_MAC;
    installerURLLinux = result.installerURL_LINUX;
    ReadShipToCountries(result.shipToCountries);
    generateBGBeforeUpload = result.generateBGBeforeUpload;
    // Without this element the per-brand maps keep what an earlier reply set, whereas the
    // collections and countries above are cleared each time.
    if (result.configURLs)
        ReadConfigURLs(*result.configURLs);
    // Needs the countries read above.
    if (result.countryCurrency)
        ReadCountryCurrencies(result.countryCurrency->GetText());
}

void KIVWebCommunicator::ReadCollections(const String& text)
{
    collections.Clear();
    BasicArray<String> entries;
    text.Split(u',', entries);
    for (const String& entry : entries)
        collections.Insert(ReadCollection(entry));
}

void KIVWebCommunicator::ReadShipToCountries(const String& text)
{
    countries.Clear();
    defaultCountryIndex = 0;
    BasicArray<String> entries;
    text.Split(u',', entries);
    for (const String& entry : entries)
    {
        BasicArray<String> parts;
        entry.Split(u'|', parts);
        if (parts.GetSize() < 2)
            continue;
        // A third part, whatever it says, marks the default; the last such entry wins.
        if (parts.GetSize() > 2)
            defaultCountryIndex = countries.GetSize();
        // Entries arrive as code, then name. The index above is taken before appending and counts
        // only kept entries: if "DE|Germany|1" is the second one kept, the size is still 1 and the
        // default index becomes 1.
        countries.Append(Country{parts[1], parts[0], String()});
    }
}

void KIVWebCommunicator::ReadConfigURLs(const XMLDOMNode& element)
{
    uploadModelURLs.Clear();
    onlineHelpURLs.Clear();
    checkPriceURLs.Clear();
    // The price files stay until a later reply names them again.
    for (const RefPointer<XMLDOMNode>& child : element.GetChildren())
    {
        String name;
        if (!child || !child->GetAttribute(String("name"), name))
            continue;
        KIVBrands brand = KIVBrand;
        u32 position = 0;
        // A child whose name is no known brand is skipped; otherwise its URLs would land under the
        // KIVBrand placeholder.
        if (!FromString(brand, name, position))
            continue;
        ReadBrandURLs(brand, *child);
    }
}

void KIVWebCommunicator::ReadBrandURLs(KIVBrands brand, const XMLDOMNode& element)
{
    // The table holds references to the member maps, so the assignment in the loop writes straight
    // into them. An element that is missing leaves its map untouched for this brand.
    const struct
    {
        const char* name;
        BasicMap<KIVBrands, String>& urls;
    } fields[] = {
        {"uploadModelURL", uploadModelURLs},
        {"onlineHelpURL", onlineHelpURLs},
        {"checkPriceURL", checkPriceURLs},
        {"brickPricesFileURL", brickPricesFileURLs},
    };
    for (const auto& field : fields)
    {
        if (const XMLDOMNode* child = element.FindChild(String(field.name)))
        {
            String url = child->GetText();
            // Drops white space and line breaks before the closing tag, which would otherwise
            // become part of the URL; leading white space is kept.
            url.TrimRight(String("\t\r\n "));
            field.urls[brand] = url;
        }
    }
}

void KIVWebCommunicator::ReadCountryCurrencies(const String& text)
{
    BasicArray<String> entries;
    text.Split(u',', entries);
    for (const String& entry : entries)
    {
        BasicArray<String> parts;
        entry.Split(u'|', parts);
        if (parts.GetSize() != 2)
            continue;
        // For "DE|EUR" the first country with code "DE" gets "EUR". A code without a country is
        // ignored, and a repeated code overwrites the earlier currency.
        for (Country& country : countries)
        {
            if (country.code == parts[0])
            {
                country.currency = parts[1];
                break;
            }
        }
    }
}

const String& KIVWebCommunicator::GetUploadModelURL()
{
    return uploadModelURLs[CurrentBrand()];
}

const String& KIVWebCommunicator::GetCheckPriceURL()
{
    return checkPriceURLs[CurrentBrand()];
}

AString KIVWebCommunicator::GetBrandName(KIVBrands brand)
{
    String name;
    ToString(brand, name);
    return name.ToAString();
}

} // namespace VARO
