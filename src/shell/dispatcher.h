#pragma once
// Handles one bridge call, in a fixed order: call key, permission table for the shell's
// own operations, command lookup by exact name, argument check, then the command (on the
// main thread, or as a task of the worker pool for asynchronous commands).

#include <functional>
#include <memory>
#include <string>

#include "shell/call_key.h"
#include "shell/command.h"
#include "shell/permission_table.h"
#include "shell/shell_operation.h"
#include "shell/worker_pool.h"

namespace quenlark::shell {

struct Call {
    std::string key;
    std::string name;
    Json args;
    bool bytes_payload = false;
};

// Settles the page's promise: a value resolves it, an error text rejects it. Always
// called on the main thread, exactly once per call.
using Reply = std::function<void(Result<Json>)>;

// Runs a function on the main thread, later. Callable from any thread.
class MainThread {
public:
    virtual ~MainThread() = default;
    virtual void post(std::function<void()> job) = 0;
};

inline constexpr const char* kRefusedCallText = "Call refused: wrong call key";

class Dispatcher {
public:
    // Registers the commands; a name given twice is refused, since a call could reach only
    // one of them.
    static Result<std::unique_ptr<Dispatcher>> create(CallKey key, CommandTable commands,
                                                      ShellOperations operations, TaskRunner& tasks,
                                                      MainThread& main_thread, EventSink& events,
                                                      PageRole role = PageRole::Installer);

    // For a table whose names are known to differ (tests and fuzzing).
    Dispatcher(CallKey key, CommandTable commands, ShellOperations operations, TaskRunner& tasks,
               MainThread& main_thread, EventSink& events, PageRole role = PageRole::Installer);

    // Main thread.
    void dispatch(const Call& call, Reply reply);

private:
    Result<Json> run_shell_operation(const Call& call) const;
    const Command* find_command(const std::string& name) const;

    CallKey m_key;
    CommandTable m_commands;
    ShellOperations m_operations;
    TaskRunner& m_tasks;
    MainThread& m_main_thread;
    EventSink& m_events;
    PageRole m_role;
};

}  // namespace quenlark::shell
