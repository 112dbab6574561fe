#pragma once

#include "Resources/XMLDOMNodeAStringTester.h"

namespace VARO {

class ModelLoaderQBZML5;

// Lets the parse of a model go on only when its root is a QBZML version 5 root, so that a
// document of another format or version is given up before its body is parsed. Records
// the refusal in the loader.
class QBZML5Tester : public XMLDOMNodeAStringTester
{
public:
    // The tester lives only during one parse inside the loader's Read; it holds the loader
    // uncounted, so a loader that nobody counts yet is not released by it.
    explicit QBZML5Tester(ModelLoaderQBZML5& owner) : loader(owner) {}

    bool Test(XMLDOMNodeAString* root) override;

private:
    ModelLoaderQBZML5& loader;
};

} // namespace VARO
