/*
 * Turns a stored behaviour record into a key-sorted attribute table and back.
 */
#include "Connectivity/Behavior.h"

namespace VARO {

Behavior::Behavior(const StorageScene2::Behavior& record) : name(record.name)
{
    for (const StorageScene2::Attribute& attribute : record.attributes)
        attributes[attribute.key] = attribute.value;
}

// Attributes loaded as b=1, a=2, b=3 are stored as a=2, b=3.
void Behavior::Store(BasicArray<StorageScene2::Behavior>& out) const
{
    StorageScene2::Behavior record;
    record.name = name;
    for (const auto& [key, value] : attributes)
        record.attributes.Append(StorageScene2::Attribute{key, value});
    out.Append(record);
}

} // namespace VARO
