#pragma once

#include "Base/AString.h"
#include "Base/BasicMap.h"
#include "Base/KIVBrands.h"
#include "Base/Object.h"
#include "Base/PaletteName.h"
#include "Base/String.h"
#include "KIVLib/Web/Country.h"
#include "KIVLib/Web/InitializeFabrikorResult.h"

namespace VARO {

class XMLDOMNode;

// The configuration the web service hands out at start-up: collection and geometry URLs,
// the collections on offer, the installers, the countries shipped to with their
// currencies, and per brand the upload, help, price-check and price-file URLs. One per
// process, kept in the object registry. Main thread only. Malformed entries of a reply are
// skipped, never reported.
class KIVWebCommunicator : public virtual Object
{
public:
    // Not counted: the registry holds the instance.
    static KIVWebCommunicator* Get();

    KIVWebCommunicator();

    void SetInitializeResult(const InitializeFabrikorResult& result);

    const String& GetCollectionURL() const { return collectionURL; }
    const PaletteNames& GetCollections() const { return collections; }
    // Of the application's current brand.
    const String& GetUploadModelURL();
    const String& GetUploadModelURLForBrand(KIVBrands brand) { return uploadModelURLs[brand]; }
    const String& GetOnlineHelpURLForBrand(KIVBrands brand) { return onlineHelpURLs[brand]; }
    const String& GetBrickPricesFileURLForBrand(KIVBrands brand) { return brickPricesFileURLs[brand]; }
    const String& GetGeometryURL() const { return geometryURL; }
    const String& GetInstallerURLPC() const { return installerURLPC; }
    const String& GetInstallerURLMAC() const { return installerURLMAC; }
    const String& GetInstallerURLLinux() const { return installerURLLinux; }
    const Countries& GetCountries() const { return countries; }
    bool GetGenerateBGBeforeUpload() const { return generateBGBeforeUpload; }
    u32 GetDefaultCountryIndex() const { return defaultCountryIndex; }
    const String& GetCheckPriceURL();
    const String& GetCheckPriceURLForBrand(KIVBrands brand) { return checkPriceURLs[brand]; }
    const String& GetBrickPricesFileURL() const { return brickPricesFileURL; }
    static AString GetBrandName(KIVBrands brand);

    // The parts of a reply, each replacing what it stands for.
    void ReadCollections(const String& text);
    void ReadShipToCountries(const String& text);
    void ReadConfigURLs(const XMLDOMNode& element);
    void ReadCountryCurrencies(const String& text);

private:
    void ReadBrandURLs(KIVBrands brand, const XMLDOMNode& element);

    String collectionURL;
    PaletteNames collections;
    BasicMap<KIVBrands, String> uploadModelURLs;
    String geometryURL;
    BasicMap<KIVBrands, String> onlineHelpURLs;
    BasicMap<KIVBrands, String> brickPricesFileURLs;
    String installerURLPC;
    String installerURLMAC;
    String installerURLLinux;
    Countries countries;
    bool generateBGBeforeUpload = true;
    u32 defaultCountryIndex = 0;
    BasicMap<KIVBrands, String> checkPriceURLs;
    String brickPricesFileURL;
};

} // namespace VARO
