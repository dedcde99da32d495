#pragma once
// Starting a child process without a console window, passing it exactly the handles named
// here and no other inheritable handle of ours.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::platform {

struct ChildStart {
    std::wstring application;  // full path of the program file
    std::wstring command_line;
    // Standard handles for the child; null ones are not passed on.
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    // Further inheritable handles the child is told about on its command line.
    std::vector<HANDLE> inherited;
};

// The new process's handles; the caller closes both.
Result<PROCESS_INFORMATION> start_child(const ChildStart& start);

// Closes a handle when it is set.
void close_handle(HANDLE& handle);

}  // namespace quenlark::platform
