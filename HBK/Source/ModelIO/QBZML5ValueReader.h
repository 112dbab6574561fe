#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/String.h"

#include <algorithm>

namespace VARO {

class XMLDOMNodeAString;

// The values of a QBZML 5 element's attributes: numbers, texts, floats and switches, vectors,
// transformations, and comma-separated lists of numbers or of references to records read
// before. A value that is missing or does not parse leaves its target as it was; a float that
// is not finite does not parse.
class QBZML5ValueReader
{
public:
    using Element = XMLDOMNodeAString;

    static bool GetNumber(const Element& element, const char* name, u32& value);
    static void GetText(const Element& element, const char* name, String& text);
    static bool GetFloat(const Element& element, const char* name, float& value);
    static bool GetBool(const Element& element, const char* name, bool& value);

    // A vector as one attribute "x,y,z", or else as the attributes with the suffixes x, y, z.
    static void ReadVector(const Element& element, const char* name, Vector3& vector);

    // Twelve numbers (the three axes, then the translation) or else the older angle, axis and
    // translation. The axes are then scaled to length 1; a matrix with a zero axis keeps only
    // its translation.
    static void ReadTransformation(const Element& element, Matrix3D& matrix);

    // Appends `leadingZeros` zeros and then the list's numbers. An absent or empty attribute
    // is an empty list, to which no zeros are added. A field that does not parse stores 0
    // and makes the result false.
    static bool ReadNumberList(const Element& element, const char* name, BasicArray<u32>& numbers,
                               u32 leadingZeros);

    // As ReadNumberList, each number looked up among `records`; a field that does not parse or
    // names no record stores null and makes the result false.
    template <class Record>
    static bool ReadReferenceList(const Element& element, const char* name,
                                  const BasicMap<u32, Record*>& records,
                                  BasicArray<RefPointer<Record>>& references);

private:
    // Reads `count` comma-separated floats. A field that does not parse leaves its target as
    // it was, and the fields after it still reach their own targets.
    static void ReadFloats(const String& text, float* const* targets, u32 count);
    static void ReadFloats(const AString& bytes, float* const* targets, u32 count);

    static const AString* FindList(const Element& element, const char* name);
    static bool ParseListField(const char* begin, const char* end, u32& number);
    static u32 CountListFields(const AString& list);

    // Calls `field(begin, end)` for each comma-separated field of `list`; a trailing empty
    // field is not a field.
    template <class FieldFunction> static void ForEachListField(const AString& list, FieldFunction&& field);
};

template <class FieldFunction>
void QBZML5ValueReader::ForEachListField(const AString& list, FieldFunction&& field)
{
    const char* data = list.GetData();
    const char* const end = data + list.GetLength();
    while (data != end)
    {
        const char* comma = std::find(data, end, ',');
        field(data, comma);
        data = comma == end ? end : comma + 1;
    }
}

template <class Record>
bool QBZML5ValueReader::ReadReferenceList(const Element& element, const char* name,
                                          const BasicMap<u32, Record*>& records,
                                          BasicArray<RefPointer<Record>>& references)
{
    const AString* list = FindList(element, name);
    if (list == nullptr)
        return true;
    references.Reserve(references.GetSize() + CountListFields(*list));
    bool result = true;
    ForEachListField(*list, [&](const char* begin, const char* end) {
        u32 id = 0;
        Record* const* found = ParseListField(begin, end, id) ? records.Lookup(id) : nullptr;
        references.Append(RefPointer<Record>(found != nullptr ? *found : nullptr));
        result = result && found != nullptr;
    });
    return result;
}

} // namespace VARO
