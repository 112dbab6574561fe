#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"

namespace VARO {

// The application main body: gets every command-line argument, the
// executable path first, and returns the process exit code.
using MainBody = int (*)(const BasicArray<String>& arguments);

// What the process's main does: prepares the process (arguments, trace name,
// numeric locale "C", the main thread's Thread, the platform services), runs
// the main body and returns its result unchanged.
int RunMain(int argc, char** argv, MainBody body);

// The value of the first "-TraceName" option (name compared without case).
// Every other element that begins with '-' takes the next element as its
// value, so that element is never read as an option.
bool FindTraceName(const BasicArray<String>& arguments, String& name);

} // namespace VARO
