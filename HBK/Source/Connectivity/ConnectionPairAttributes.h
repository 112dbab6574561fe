#pragma once

#include "ConnectionFields/ConnectionFieldAttributes.h"

#include <memory>

namespace VARO {

// The attributes of one connected field pair as a connection record keeps them. Most
// pairs (a stud in a tube) carry the defaults and a model has a few pairs a brick: those
// pairs share one default record instead of each holding a copy.
class ConnectionPairAttributes
{
public:
    ConnectionPairAttributes() = default;
    // Implicit: a record is made from the attributes a field pair hands over.
    ConnectionPairAttributes(const ConnectionFieldAttributes& attributes);
    ConnectionPairAttributes(const ConnectionPairAttributes& other);
    ConnectionPairAttributes(ConnectionPairAttributes&& other) noexcept = default;
    ConnectionPairAttributes& operator=(const ConnectionPairAttributes& other);
    ConnectionPairAttributes& operator=(ConnectionPairAttributes&& other) noexcept = default;
    ~ConnectionPairAttributes() = default;

    const ConnectionFieldAttributes& Get() const;
    const ConnectionFieldAttributes* operator->() const { return &Get(); }

private:
    // Bit for bit, so that a negative zero or a NaN is kept as it came.
    static bool IsDefault(const ConnectionFieldAttributes& attributes);

    // Null for the defaults.
    std::unique_ptr<ConnectionFieldAttributes> own;
};

} // namespace VARO
