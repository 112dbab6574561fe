/*
 * Checks how KIVWebCommunicator turns service texts and XML into collections, countries and URLs,
 * without touching a network. Replies are built by hand and passed to SetInitializeResult, and the
 * getters are read afterwards. Several tests pass a second input to the same object to show what a
 * later one replaces and what it leaves.
 */
#include "KIVLib/Web/KIVWebCommunicator.h"

#include "Resources/XMLDOM.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

std::vector<std::string> CollectionTexts(const PaletteNames& collections)
{
    std::vector<std::string> texts;
    for (const PaletteName& collection : collections)
    {
        String version;
        ToString(collection.version, version);
        texts.push_back(ToStd(collection.name) + "|" + ToStd(version));
    }
    return texts;
}

RefPointer<XMLDOMNode> ParseElement(const char* text)
{
    // The document itself serves as the node. EXPECT is used because ASSERT cannot return from a
    // function with a result, so a failed parse still returns the document.
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    EXPECT_TRUE(document->Parse(AString(text)));
    return document;
}

TEST(KIVWebCommunicatorTest, CollectionsReadNamesAndVersionsAndKeepOneOfEachPair)
{
    // A missing or unreadable version counts as 0. Names compare without case and the first
    // spelling stays, so "A|1,a|1" keeps A; a different version makes a separate entry. The result
    // is not in input order: the empty name from "a,,b" comes first.
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a|1.2,b,c|x", {"a|1.2", "b|0", "c|0"}},
        {"A|1,a|1", {"A|1"}},
        {"a|1,a|2", {"a|1", "a|2"}},
        {"a,,b", {"|0", "a|0", "b|0"}},
        {"", {}},
    };
    // One object serves each case, so a read that added to the former list instead of replacing it
    // would fail here.
    const RefPointer<KIVWebCommunicator> communicator = Make<KIVWebCommunicator>();
    for (const auto& test : cases)
    {
        communicator->ReadCollections(String(test.text));
        EXPECT_EQ(CollectionTexts(communicator->GetCollections()), test.expected) << test.text;
    }
}

TEST(KIVWebCommunicatorTest, ShipToCountriesSkipBrokenEntriesAndTakeTheMarkedDefault)
{
    const RefPointer<KIVWebCommunicator> communicator = Make<KIVWebCommunicator>();
    InitializeFabrikorResult reply;
    reply.collectionURL = "http://example.invalid/c";
    reply.geometryURL = "http://example.invalid/g/";
    // "Broken" has no code and is dropped, and the third field makes Germany, index 1, the
    // default. Of the currencies just DE|EUR fits: XX is no listed country, and DK comes once
    // without a currency and once with a field too many, so Denmark's stays empty.
    reply.shipToCountries = "Denmark|DK,Germany|DE|default,Broken";
    reply.countryCurrency = ParseElement("<countryCurrency>DE|EUR,XX|USD,DK,DK|A|B</countryCurrency>");
    reply.generateBGBeforeUpload = false;

    communicator->SetInitializeResult(reply);

    const Countries& countries = communicator->GetCountries();
    ASSERT_EQ(countries.GetSize(), 2u);
    EXPECT_EQ(ToStd(countries[0].code), "DK");
    EXPECT_EQ(ToStd(countries[0].name), "Denmark");
    EXPECT_EQ(ToStd(countries[0].currency), "");
    EXPECT_EQ(ToStd(countries[1].code), "DE");
    EXPECT_EQ(ToStd(countries[1].currency), "EUR");
    EXPECT_EQ(communicator->GetDefaultCountryIndex(), 1u);
    EXPECT_EQ(ToStd(communicator->GetCollectionURL()), "http://example.invalid/c/");
    EXPECT_EQ(ToStd(communicator->GetGeometryURL()), "http://example.invalid/g/");
    EXPECT_FALSE(communicator->GetGenerateBGBeforeUpload());

    // An empty URL still gets its closing slash. The new list has a single country, so the old
    // default index 1 would point past its end.
    reply.collectionURL = String();
    reply.shipToCountries = "A|a";
    reply.countryCurrency = nullptr;
    communicator->SetInitializeResult(reply);
    EXPECT_EQ(ToStd(communicator->GetCollectionURL()), "/");
    EXPECT_EQ(communicator->GetCountries().GetSize(), 1u);
    EXPECT_EQ(communicator->GetDefaultCountryIndex(), 0u) << "a new reply starts the default afresh";
}

TEST(KIVWebCommunicatorTest, BrandURLsAreReadPerBrandWordAndPriceFilesOutliveALaterReply)
{
    const RefPointer<KIVWebCommunicator> communicator = Make<KIVWebCommunicator>();
    InitializeFabrikorResult reply;
    // The word Halvard in the XML belongs to BrontelBrand, whose GetBrandName is "Brontel", so the
    // two names must not be mixed up. Brands with an unknown or missing name are skipped, and
    // white space after a URL is trimmed.
    reply.configURLs = ParseElement("<configURLs>"
                                    "<brand name=\"Quorvik\"><uploadModelURL>u1 \n</uploadModelURL>"
                                    "<brickPricesFileURL>p1</brickPricesFileURL></brand>"
                                    "<brand name=\"Halvard\"><checkPriceURL>c2</checkPriceURL></brand>"
                                    "<brand name=\"Nobody\"><uploadModelURL>x</uploadModelURL></brand>"
                                    "<brand><uploadModelURL>y</uploadModelURL></brand>"
                                    "</configURLs>");
    communicator->SetInitializeResult(reply);
    EXPECT_EQ(ToStd(communicator->GetUploadModelURLForBrand(QuorvikBrand)), "u1");
    EXPECT_EQ(ToStd(communicator->GetCheckPriceURLForBrand(BrontelBrand)), "c2");
    EXPECT_EQ(ToStd(communicator->GetUploadModelURLForBrand(KIVBrand)), "");
    EXPECT_EQ(ToStd(communicator->GetBrickPricesFileURLForBrand(QuorvikBrand)), "p1");

    reply.configURLs =
        ParseElement("<configURLs><brand name=\"KIV\"><uploadModelURL>k</uploadModelURL></brand>"
                     "</configURLs>");
    communicator->SetInitializeResult(reply);
    EXPECT_EQ(ToStd(communicator->GetUploadModelURLForBrand(QuorvikBrand)), "") << "replaced as a whole";
    EXPECT_EQ(ToStd(communicator->GetUploadModelURLForBrand(KIVBrand)), "k");
    // This reply has no prices for Quorvik, yet the address from the first one stays, unlike the
    // upload URL.
    EXPECT_EQ(ToStd(communicator->GetBrickPricesFileURLForBrand(QuorvikBrand)), "p1");
    EXPECT_EQ(std::string(KIVWebCommunicator::GetBrandName(BrontelBrand).GetData()), "Brontel");
}

} // namespace
} // namespace VARO
