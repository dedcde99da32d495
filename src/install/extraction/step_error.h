#pragma once
// The extraction step's messages: a fixed prefix and the cause, except that a full disk is
// told as such whichever step met it (the page then offers another drive).

#include <string>

#include "install/disk_space.h"
#include "platform/result.h"

namespace quenlark::install {

inline Error with_prefix(const char* prefix, const std::string& cause) {
    return fail(std::string(prefix) + cause);
}

template <class T>
Error with_prefix(const char* prefix, const Result<T>& cause) {
    if (cause.error_kind() == ErrorKind::DiskFull) return disk_full_error(cause.error());
    return with_prefix(prefix, cause.error());
}

}  // namespace quenlark::install
