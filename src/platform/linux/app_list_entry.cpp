#include "platform/app_list_entry.h"

namespace quenlark::platform {

Result<void> write_app_list_entry(const AppListEntry&) { return {}; }

Result<void> remove_app_list_entry(const std::filesystem::path&) { return {}; }

}  // namespace quenlark::platform
