#pragma once
// Whether a URI lies under the private origin that only this process answers.

#include <optional>
#include <string>
#include <string_view>

namespace quenlark::shell {

bool is_private_origin_uri(std::string_view uri);

// The URI of a page of the private origin, such as "quenlark://app/index.html".
std::string private_uri(std::string_view page);

// The path a request URI asks the private origin for, without query or fragment ("/" for
// the bare origin); nothing for a URI of any other origin.
std::optional<std::string> private_request_path(std::string_view uri);

}  // namespace quenlark::shell
