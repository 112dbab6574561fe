#pragma once

#include "Base/Object.h"
#include "Base/String.h"

namespace VARO {

// A part of the instruction engine, known by its kind and name.
class BIFacade : public Object
{
public:
    static constexpr int GeneratorType = 1;
    static constexpr int FilterType = 2;
    static constexpr int StrategyType = 4;
    static constexpr int ProducerType = 5;

    virtual int GetType() const = 0;
    virtual String GetName() const = 0;

    BIFacade* GetParent() const { return parent; }
    void SetParent(BIFacade* holder) { parent = holder; }

private:
    BIFacade* parent = nullptr;
};

} // namespace VARO
