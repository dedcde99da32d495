/*
 * Ties the event hub, worker pool and dispatcher to one main thread. The hub's signal is posted to
 * that thread, where the pending script is taken and delivered; start_dispatcher must succeed
 * before calls can be dispatched.
 */
#include "shell/shell_core.h"

#include "shell/toolkit_free_operations.h"

namespace quenlark::shell {

ShellCore::ShellCore(AppContext app_context, MainThread& main_thread,
                     std::function<void(const std::string& script)> deliver)
    : context(std::move(app_context)),
      events([this] {
          // The hub is built before m_main_thread and m_deliver, so it must not call this function
          // during its own construction.
          m_main_thread.post([this] {
              std::string script = events.take_delivery_script();
              if (!script.empty()) m_deliver(script);
          });
      }),
      m_main_thread(main_thread),
      m_deliver(std::move(deliver)) {}

Result<void> ShellCore::start_dispatcher(ShellOperations window_operations) {
    ShellOperations operations = toolkit_free_operations(events);
    // merge keeps existing entries, so a toolkit-free operation wins over a window operation of
    // the same name.
    operations.merge(window_operations);
    auto made = Dispatcher::create(context.call_key, context.commands, std::move(operations),
                                   workers, m_main_thread, events, context.role);
    if (!made) return fail(made);
    dispatcher = std::move(*made);
    return {};
}

}  // namespace quenlark::shell
