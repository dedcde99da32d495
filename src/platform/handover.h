#pragma once
// Windows will not remove a running program's file. A program that must remove its own file
// hands that last step over to a copy of itself in a private temporary folder, which waits
// for the original to end and then has its own folder removed once it has ended too.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::platform {

// True where a running program may remove its own file, so no handover is needed.
bool own_file_removable_while_running();

// Whether `folder`, once empty, could be removed now: on Windows a folder that another program
// holds open (a command prompt whose current folder it is) cannot be. Moves this process's own
// current directory out of the folder first. Fails naming the folder and the cause.
Result<void> check_folder_not_held(const std::filesystem::path& folder);

// Copies this program into a new folder of the private temporary directory and starts the
// copy with `args` followed by "--after" and a handle on this process. The current
// directory moves there too, so that it holds no folder about to be removed.
Result<void> start_copy_after_exit(const std::vector<std::string>& args);

// In the copy: waits until the process that `after` (the value of "--after") names has ended.
Result<void> wait_for_original(const std::string& after);

// In the copy, as its last step: has its own folder removed once it has ended. Only a folder
// that `start_copy_after_exit` made is ever removed.
Result<void> remove_own_folder_after_exit();

}  // namespace quenlark::platform
