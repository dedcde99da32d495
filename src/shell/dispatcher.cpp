/*
 * Takes a bridge call from key check to reply. After the key matches, the name decides the path:
 * shell operations pass the permission check and run at once, while application commands are
 * looked up and run either inside the call or on the task runner. Failures along the way,
 * including standard exceptions from handlers, become error results handed to the same reply
 * function. The dispatcher keeps references to the task runner, main thread and event sink, so
 * these must outlive it.
 */
#include "shell/dispatcher.h"

#include <exception>
#include <set>

#include "shell/argument_check.h"
#include "shell/permission_table.h"

namespace quenlark::shell {

namespace {

// Checks the arguments, then runs the handler. An exception escaping a handler would end
// the process (on a worker thread at once), so it becomes the rejection text instead.
Result<Json> run_command(const Command& command, const Call& call, EventSink& events) {
    if (auto checked = check_arguments(command, call.args, call.bytes_payload); !checked) {
        return fail(checked);
    }
    try {
        return command.run(call.args, events);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

Result<void> check_unique_names(const CommandTable& commands) {
    std::set<std::string> names;
    for (const Command& command : commands) {
        // insert reports false in second when the name is already in the set.
        if (!names.insert(command.name).second)
            return fail("Command " + command.name + " is registered twice");
    }
    return {};
}

}  // namespace

Result<std::unique_ptr<Dispatcher>> Dispatcher::create(CallKey key, CommandTable commands,
                                                       ShellOperations operations,
                                                       TaskRunner& tasks, MainThread& main_thread,
                                                       EventSink& events, PageRole role) {
    // Must run before the move below, which empties the table. The constructor itself does not
    // repeat this check.
    if (auto unique = check_unique_names(commands); !unique) return fail(unique);
    return std::make_unique<Dispatcher>(std::move(key), std::move(commands), std::move(operations),
                                        tasks, main_thread, events, role);
}

Dispatcher::Dispatcher(CallKey key, CommandTable commands, ShellOperations operations,
                       TaskRunner& tasks, MainThread& main_thread, EventSink& events, PageRole role)
    : m_key(std::move(key)),
      m_commands(std::move(commands)),
      m_operations(std::move(operations)),
      m_tasks(tasks),
      m_main_thread(main_thread),
      m_events(events),
      m_role(role) {}

void Dispatcher::dispatch(const Call& call, Reply reply) {
    // Comes before any look at the name, so a call with a wrong key learns nothing about which
    // commands exist.
    if (!m_key.matches(call.key)) return reply(fail(kRefusedCallText));
    if (is_shell_operation(call.name)) return reply(run_shell_operation(call));
    const Command* command = find_command(call.name);
    if (command == nullptr) return reply(fail("Command " + call.name + " not found"));
    if (command->mode == Mode::Sync) return reply(run_command(*command, call, m_events));

    // Arguments are checked inside the task too, before any of its work.
    m_tasks.run_task([command, call, reply = std::move(reply), this]() mutable {
        auto result = run_command(*command, call, m_events);
        // The reply goes back through the main thread, since this code runs wherever the task
        // runner executes its tasks.
        m_main_thread.post([reply = std::move(reply), result = std::move(result)]() mutable {
            reply(std::move(result));
        });
    });
}

Result<Json> Dispatcher::run_shell_operation(const Call& call) const {
    // Permission is tested before existence, so a forbidden operation gets the same answer whether
    // or not this platform provides it.
    if (!is_permitted(call.name, m_role))
        return fail("Command " + call.name + " not allowed by ACL");
    auto found = m_operations.find(call.name);
    if (found == m_operations.end())
        return fail("Operation " + call.name + " is not available on this platform");
    try {
        return found->second(call.args);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

const Command* Dispatcher::find_command(const std::string& name) const {
    for (const Command& command : m_commands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace quenlark::shell
