#pragma once

#include "Base/Notifier.h"

namespace VARO {

class HTMLBIGenerator;

// Hears an HTML instruction export start, end (in any way) and finish each step.
class HTMLBIGeneratorObserver : public Observer<HTMLBIGenerator, HTMLBIGeneratorObserver>
{
public:
    virtual void OnExportStarted(HTMLBIGenerator* /*generator*/) {}
    virtual void OnExportEnded(HTMLBIGenerator* /*generator*/) {}
    virtual void OnStepExported(HTMLBIGenerator* /*generator*/) {}
};

} // namespace VARO
