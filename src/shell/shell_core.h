#pragma once
// The bridge's side of the window, the same for every toolkit: the context, the worker pool,
// the event hub and the dispatcher. Each toolkit's window holds one, wired to its main thread
// and to its way of running the events' delivery script in the page.

#include <functional>
#include <memory>
#include <string>

#include "shell/app_context.h"
#include "shell/bridge/dispatcher.h"
#include "shell/bridge/event_hub.h"
#include "shell/bridge/worker_pool.h"

namespace quenlark::shell {

class ShellCore {
public:
    // `deliver` runs on the main thread with a script for the page.
    ShellCore(AppContext app_context, MainThread& main_thread,
              std::function<void(const std::string& script)> deliver);

    // The dispatcher over the commands, the toolkit-free operations and the window's own;
    // fails when two commands share a name.
    Result<void> start_dispatcher(ShellOperations window_operations);

    AppContext context;
    WorkerPool workers{3};
    EventHub events;
    std::unique_ptr<Dispatcher> dispatcher;

private:
    MainThread& m_main_thread;
    std::function<void(const std::string&)> m_deliver;
};

}  // namespace quenlark::shell
