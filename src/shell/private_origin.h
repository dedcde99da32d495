#pragma once
// Whether a URI lies under the private origin that only this process answers.

#include <string>
#include <string_view>

namespace quenlark::shell {

bool is_private_origin_uri(std::string_view uri);

// The URI of a page of the private origin, such as "quenlark://app/index.html".
std::string private_uri(std::string_view page);

}  // namespace quenlark::shell
