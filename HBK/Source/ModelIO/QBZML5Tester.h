#pragma once

#include "Resources/XMLDOMNodeAStringTester.h"

#include <vector>

namespace VARO {

class ModelLoaderQBZML5;

// Lets the parse of a model go on only when its root is a QBZML version 5 root, so that a
// document of another format or version is given up before its body is parsed. Records
// the refusal in the loader.
//
// Leaves out of the tree what the loader would never read of an instruction that holds more
// steps than its model can need: everything after the first step past the allowance, so
// that a file of millions of steps is not built up only to be refused.
class QBZML5Tester : public XMLDOMNodeAStringTester
{
public:
    // The tester lives only during one parse inside the loader's Read; it holds the loader
    // uncounted, so a loader that nobody counts yet is not released by it.
    explicit QBZML5Tester(ModelLoaderQBZML5& owner) : loader(owner) {}

    bool Test(XMLDOMNodeAString* root) override;
    bool Keep(const XMLDOMNodeAString* const* open, u32 count, const char* name) override;

private:
    // The most steps the loader can admit into an instruction, from the parts of the bricks
    // parsed so far; none is known while no bricks precede the instruction.
    bool FindStepAllowance(const XMLDOMNodeAString& root);
    // Whether the element with this name, below the open ones, is a step the loader counts:
    // one held by the instruction or by such a step.
    bool IsCountedStep(const XMLDOMNodeAString* const* open, u32 count, const char* name);

    ModelLoaderQBZML5& loader;
    const XMLDOMNodeAString* instruction = nullptr;
    bool allowanceKnown = false;
    u64 stepAllowance = 0;
    u64 stepsSeen = 0;
    // The open steps below the instruction that are counted steps, outermost first.
    std::vector<const XMLDOMNodeAString*> openSteps;
};

} // namespace VARO
