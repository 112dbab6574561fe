#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"

namespace VARO {

// A country the web service ships to.
struct Country
{
    String code;
    String name;
    String currency;
};

// The countries in the order the service listed them.
class Countries : public BasicArray<Country>
{
public:
    virtual ~Countries() = default;
};

} // namespace VARO
