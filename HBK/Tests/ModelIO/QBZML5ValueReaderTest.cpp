// The values of a version 5 element's attributes at their edges: fields that do not parse,
// too few or too many of them, numbers that are not finite or do not fit.

#include "ModelIO/QBZML5ValueReader.h"

#include "Connectivity/StorageScene2.h"
#include "Resources/XMLDOMAString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

// The root element of `<Value ...attributes/>`, held with its document.
struct ParsedAttributeElement
{
    // The attributes go into the text as they are, so they must already be quoted and valid XML.
    // For f="2.5" the parsed text is <Value f="2.5"/>.
    explicit ParsedAttributeElement(const std::string& attributes)
    {
        const std::string text = "<Value " + attributes + "/>";
        parsed = document.Parse(AString(text.c_str()), nullptr);
    }

    XMLDOMAString document;
    // Tests assert this before reading any value, so that broken XML is not mistaken for an
    // attribute that was refused.
    bool parsed = false;
};

// The read fields are the expected return values. The expected values are what the targets hold
// afterwards, which is their starting value where nothing was read.
struct AttributeSingleValueCase
{
    const char* attributes;
    bool floatRead;
    float expectedFloat;
    bool boolRead;
    bool expectedBool;
};

// The return value tells whether the target was written. Words for switches are matched without
// regard to case and include yes and 0. A number that is infinite, or too large like -1e999,
// counts as not parsed, just as an empty or absent attribute does.
TEST(QBZML5ValueReaderTest, AFloatOrSwitchThatDoesNotParseLeavesItsTargetAsItWas)
{
    const std::vector<AttributeSingleValueCase> cases = {
        {"f=\"2.5\" b=\"true\"", true, 2.5f, true, true},
        {"f=\"-1e3\" b=\"FALSE\"", true, -1000.0f, true, false},
        {"f=\"nan\" b=\"maybe\"", false, 9.0f, false, true},
        {"f=\"inf\" b=\"\"", false, 9.0f, false, true},
        {"f=\"-1e999\" b=\"0\"", false, 9.0f, true, false},
        {"f=\"x\" b=\"yes\"", false, 9.0f, true, true},
        {"f=\"\"", false, 9.0f, false, true},
        {"g=\"1\" c=\"no\"", false, 9.0f, false, true},
    };
    for (const AttributeSingleValueCase& entry : cases)
    {
        SCOPED_TRACE(entry.attributes);
        const ParsedAttributeElement element(entry.attributes);
        ASSERT_TRUE(element.parsed);
        // No case contains 9, so a 9 afterwards proves that the target was left alone.
        float number = 9.0f;
        bool flag = true;
        EXPECT_EQ(QBZML5ValueReader::GetFloat(element.document, "f", number), entry.floatRead);
        EXPECT_EQ(number, entry.expectedFloat);
        EXPECT_EQ(QBZML5ValueReader::GetBool(element.document, "b", flag), entry.boolRead);
        EXPECT_EQ(flag, entry.expectedBool);
    }
}

// A 9 in the expected vector marks a component that must keep its starting value.
struct AttributeVectorCase
{
    const char* attributes;
    Vector3 expected;
};

// Each field is judged alone and keeps its position: "1,,3" sets x and z and leaves y. Without the
// attribute p the components come from px, py and pz; when both forms are present, p wins, so
// px="4" next to p="1,2,3" still gives x = 1. Fields after the third are ignored.
TEST(QBZML5ValueReaderTest, AVectorTakesEachFieldThatParsesAndKeepsTheRest)
{
    const std::vector<AttributeVectorCase> cases = {
        {"p=\"1,2,3\"", {1, 2, 3}},
        {"p=\"1,x,3\"", {1, 9, 3}},
        {"p=\"1,,3\"", {1, 9, 3}},
        {"p=\"nan,inf,-inf\"", {9, 9, 9}},
        {"p=\"1e999,2,-1e999\"", {9, 2, 9}},
        {"p=\"1,2\"", {1, 2, 9}},
        {"p=\"\"", {9, 9, 9}},
        {"p=\"1,2,3,4,5\"", {1, 2, 3}},
        {"p=\"1,\xC3\xA9,3\"", {1, 9, 3}},
        {"p=\"\xC3\xA9,nan,3\"", {9, 9, 3}},
        {"px=\"4\" pz=\"6\"", {4, 9, 6}},
        {"px=\"4\" py=\"nan\" pz=\"inf\"", {4, 9, 9}},
        {"p=\"1,2,3\" px=\"4\"", {1, 2, 3}},
        {"q=\"1,2,3\"", {9, 9, 9}},
    };
    for (const AttributeVectorCase& entry : cases)
    {
        SCOPED_TRACE(entry.attributes);
        const ParsedAttributeElement element(entry.attributes);
        ASSERT_TRUE(element.parsed);
        Vector3 vector(9, 9, 9);
        QBZML5ValueReader::ReadVector(element.document, "p", vector);
        EXPECT_EQ(vector.x, entry.expected.x);
        EXPECT_EQ(vector.y, entry.expected.y);
        EXPECT_EQ(vector.z, entry.expected.z);
    }
}

struct AttributeTransformationCase
{
    const char* attributes;
    // The three axes, then the translation.
    std::vector<float> expected;
};

// The matrix comes either from twelve numbers or from an angle in degrees with an axis and a
// translation. Axes are scaled to length 1, so 2,0,0 becomes 1,0,0. An unusable rotation, such as
// a zero axis or an angle that is not finite, falls back to identity while the translation is
// still read.
TEST(QBZML5ValueReaderTest, ATransformationHasUnitAxesAndOnlyFiniteValues)
{
    const std::vector<AttributeTransformationCase> cases = {
        {"transformation=\"0,1,0,-1,0,0,0,0,1,1,2,3\"", {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}},
        {"transformation=\"2,0,0,0,3,0,0,0,4,1,2,3\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}},
        // The fields not given or not parsed keep the identity the matrix had.
        {"transformation=\"1,0,0,0,1,0,0,0,1,nan,2,inf\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0}},
        {"transformation=\"1,0,0,0,1\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"transformation=\"1,0,0,0,1,0,0,0,1,5,6,7,8,9\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}},
        // A zero axis keeps only the translation.
        {"transformation=\"0,0,0,0,1,0,0,0,1,5,6,7\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}},
        {"angle=\"90\" ax=\"0\" ay=\"0\" az=\"1\" tx=\"1\" ty=\"2\" tz=\"3\"",
         {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}},
        {"angle=\"90\" a=\"0,0,0\" t=\"1,2,3\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}},
        {"angle=\"nan\" a=\"0,0,1\" t=\"1,2,3\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}},
        {"angle=\"inf\" a=\"0,0,1\" t=\"inf,2,3\"", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 3}},
    };
    // Maps the twelve listed values onto the sixteen of the matrix, skipping every fourth one.
    // Value 9, the x of the translation, is found at m[12].
    const u32 places[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (const AttributeTransformationCase& entry : cases)
    {
        SCOPED_TRACE(entry.attributes);
        const ParsedAttributeElement element(entry.attributes);
        ASSERT_TRUE(element.parsed);
        Matrix3D matrix = Matrix3D::GetIdentity();
        QBZML5ValueReader::ReadTransformation(element.document, matrix);
        // The tolerance is for the cases built from an angle, since the sine and cosine of 90
        // degrees are not exact in floating point.
        for (u32 i = 0; i < 12; ++i)
            EXPECT_NEAR(matrix.m[places[i]], entry.expected[i], 1e-6f) << "value " << i;
        // The attribute has no fields for these four elements, so they must stay as in the
        // identity matrix.
        EXPECT_EQ(matrix.m[3], 0.0f);
        EXPECT_EQ(matrix.m[7], 0.0f);
        EXPECT_EQ(matrix.m[11], 0.0f);
        EXPECT_EQ(matrix.m[15], 1.0f);
    }
}

// The zeros asked for by leadingZeros go in front of the numbers that are read; result is false as
// soon as one field is not a number.
struct AttributeNumberListCase
{
    const char* list;
    u32 leadingZeros;
    bool result;
    std::vector<u32> expected;
};

// A bad field becomes 0 instead of being skipped, so later numbers keep their index:
// "4294967296,7" does not fit in 32 bits at first and gives 0, 7. A comma at the end starts no new
// field. Characters around digits are tolerated, so a8b gives 8, but a minus sign makes the field
// fail. An empty list succeeds and adds nothing, not even the leading zeros.
TEST(QBZML5ValueReaderTest, ANumberListStoresZeroForEachFieldThatIsNoNumber)
{
    const std::vector<AttributeNumberListCase> cases = {
        {"1,2,3", 0, true, {1, 2, 3}},
        {"5", 2, true, {0, 0, 5}},
        {"", 1, true, {}},
        {"1,2,", 0, true, {1, 2}},
        {"1,,3", 0, false, {1, 0, 3}},
        {",", 0, false, {0}},
        {"1,-2,3", 0, false, {1, 0, 3}},
        {"1,x,3", 0, false, {1, 0, 3}},
        {"nan,inf", 0, false, {0, 0}},
        {"4294967295", 0, true, {4294967295u}},
        {"4294967296,7", 0, false, {0, 7}},
        {"99999999999999999999999", 0, false, {0}},
        {"+ 7, a8b ,9.5", 0, true, {7, 8, 9}},
        {"+", 0, false, {0}},
        {"- 1", 0, false, {0}},
    };
    for (const AttributeNumberListCase& entry : cases)
    {
        SCOPED_TRACE(entry.list);
        const ParsedAttributeElement element(std::string("n=\"") + entry.list + "\"");
        ASSERT_TRUE(element.parsed);
        BasicArray<u32> numbers;
        // The list is compared even where false is expected, because a bad field must not stop the
        // reading.
        EXPECT_EQ(QBZML5ValueReader::ReadNumberList(element.document, "n", numbers, entry.leadingZeros),
                  entry.result);
        EXPECT_EQ(std::vector<u32>(numbers.begin(), numbers.end()), entry.expected);
    }
}

// A list this long must not be cut off. The numbers are appended to what the array already holds:
// the 42 plus 100000 values make 100001 entries, the last being 99999.
TEST(QBZML5ValueReaderTest, AnOverlongNumberListIsReadWhole)
{
    std::string list;
    for (u32 i = 0; i < 100000; ++i)
        list += std::to_string(i) + ",";
    const ParsedAttributeElement element("n=\"" + list + "\"");
    ASSERT_TRUE(element.parsed);
    BasicArray<u32> numbers;
    numbers.Append(42);
    EXPECT_TRUE(QBZML5ValueReader::ReadNumberList(element.document, "n", numbers, 0));
    ASSERT_EQ(numbers.GetSize(), 100001u);
    EXPECT_EQ(numbers[0], 42u);
    EXPECT_EQ(numbers[100000], 99999u);
}

// Each field is an ID looked up in the map. An unknown ID such as 3, an empty field or one that is
// no number gives a null entry and the result false, while the other entries keep their positions.
TEST(QBZML5ValueReaderTest, AReferenceListStoresNullForEachFieldThatNamesNoRecord)
{
    const RefPointer<StorageScene2::Camera> first = Make<StorageScene2::Camera>();
    const RefPointer<StorageScene2::Camera> second = Make<StorageScene2::Camera>();
    // The map does not own the cameras; the two pointers above keep them alive for the whole test.
    BasicMap<u32, StorageScene2::Camera*> records;
    records[1] = first.Get();
    records[2] = second.Get();
    struct AttributeReferenceCase
    {
        const char* list;
        bool result;
        std::vector<StorageScene2::Camera*> expected;
    };
    // The last case is 2 to the 32nd plus 1. Cut down to 32 bits it would be 1 and wrongly find
    // the first camera, so it has to be refused.
    const std::vector<AttributeReferenceCase> cases = {
        {"2,1", true, {second.Get(), first.Get()}},
        {"", true, {}},
        {"1,3,2", false, {first.Get(), nullptr, second.Get()}},
        {"1,,x,-2", false, {first.Get(), nullptr, nullptr, nullptr}},
        {"4294967297", false, {nullptr}},
    };
    for (const AttributeReferenceCase& entry : cases)
    {
        SCOPED_TRACE(entry.list);
        const ParsedAttributeElement element(std::string("r=\"") + entry.list + "\"");
        ASSERT_TRUE(element.parsed);
        BasicArray<RefPointer<StorageScene2::Camera>> references;
        EXPECT_EQ(QBZML5ValueReader::ReadReferenceList(element.document, "r", records, references),
                  entry.result);
        // Plain pointers, so that the result can be compared with the expected list in one step.
        std::vector<StorageScene2::Camera*> found;
        for (const RefPointer<StorageScene2::Camera>& reference : references)
            found.push_back(reference.Get());
        EXPECT_EQ(found, entry.expected);
    }
}

} // namespace
} // namespace VARO
