#pragma once

namespace VARO {

class BrickFilter;

// Anything that stands for a brick filter: the entries of the filter pop-up.
class FilterItem
{
public:
    virtual ~FilterItem() = default;
    virtual BrickFilter* GetFilter() = 0;
};

} // namespace VARO
