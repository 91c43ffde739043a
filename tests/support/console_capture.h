// Captures what a call writes to the process's standard output and error
// (file descriptors 1 and 2, where the console writer writes) by pointing
// them at temporary files for the length of the call.
#pragma once

#include "platform/com.h"

#include <functional>
#include <string>

struct CCapturedConsole {
    std::string out;
    std::string err;
    HRESULT hr = E_UNEXPECTED;  // the call's result, when it gives one
};

CCapturedConsole CaptureConsole(const std::function<void()>& body);
CCapturedConsole CaptureCall(const std::function<HRESULT()>& call);
