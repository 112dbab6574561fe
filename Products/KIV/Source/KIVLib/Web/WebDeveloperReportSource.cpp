/*
 * Turns the communicator's current values into plain text for the developer report, one indented
 * "name = value" line each, with lists flattened into a single value. The communicator is looked
 * up on every call, and without one each getter returns an empty string.
 */
#include "KIVLib/Web/WebDeveloperReportSource.h"

#include "Base/PaletteName.h"
#include "KIVLib/Web/KIVWebCommunicator.h"

namespace VARO {

namespace {

// The value is written as it is, so one with a line break would spread over several lines.
void AppendValue(String& text, const char* name, const String& value)
{
    text += "   ";
    text += name;
    text += " = ";
    text += value;
    text += "\n";
}

// Gives name|version entries parted by commas, with none after the last; an empty list gives an
// empty text.
String CollectionsText(const PaletteNames& collections)
{
    String text;
    bool first = true;
    for (const PaletteName& collection : collections)
    {
        if (!first)
            text += ",";
        first = false;
        text += collection.name;
        text += "|";
        String version;
        ToString(collection.version, version);
        text += version;
    }
    return text;
}

// Two countries come out as DK|Denmark,DE|Germany.
String CountriesText(const Countries& countries)
{
    String text;
    for (u32 i = 0; i < countries.GetSize(); ++i)
    {
        if (i != 0)
            text += ",";
        text += countries[i].code;
        text += "|";
        text += countries[i].name;
    }
    return text;
}

} // namespace

String WebDeveloperReportSource::GetCommunicatorValues()
{
    KIVWebCommunicator* web = KIVWebCommunicator::Get();
    if (!web)
        return String();
    String text;
    AppendValue(text, "CollectionURL", web->GetCollectionURL());
    AppendValue(text, "Collections", CollectionsText(web->GetCollections()));
    AppendValue(text, "GetGeometryURL", web->GetGeometryURL());
    AppendValue(text, "GetInstallerURLPC", web->GetInstallerURLPC());
    AppendValue(text, "GetInstallerURLMAC", web->GetInstallerURLMAC());
    AppendValue(text, "GetInstallerURLLinux", web->GetInstallerURLLinux());
    AppendValue(text, "GetCountries", CountriesText(web->GetCountries()));
    // AppendValue takes only strings, so the number is written out first.
    String index;
    index.Append(web->GetDefaultCountryIndex());
    AppendValue(text, "GetDefaultCountryIndex", index);
    AppendValue(text, "GetCheckPriceURL", web->GetCheckPriceURL());
    AppendValue(text, "GetGenerateBGBeforeUpload", String(web->GetGenerateBGBeforeUpload() ? "true" : "false"));
    return text;
}

String WebDeveloperReportSource::GetUploadModelURL(KIVBrands brand)
{
    KIVWebCommunicator* web = KIVWebCommunicator::Get();
    return web ? web->GetUploadModelURLForBrand(brand) : String();
}

String WebDeveloperReportSource::GetCheckPriceURL(KIVBrands brand)
{
    KIVWebCommunicator* web = KIVWebCommunicator::Get();
    return web ? web->GetCheckPriceURLForBrand(brand) : String();
}

// The static object is made on the first call and lives until the program ends, so the registered
// pointer stays valid; a later call registers the same object again.
void WebDeveloperReportSource::RegisterShared()
{
    static WebDeveloperReportSource shared;
    DeveloperReportSource::Register(&shared);
}

} // namespace VARO
