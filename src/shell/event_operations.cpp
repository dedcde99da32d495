/*
 * Registers the page's event operations, which read their JSON arguments and pass them to the hub.
 * Listening and unlistening edit the hub's listener table under an id the page supplies, and both
 * emit operations share emit_from_page. The handlers hold the hub by reference, so it must outlive
 * the operations table.
 */
#include "shell/event_operations.h"

#include "shell/identity.h"

namespace quenlark::shell {

namespace {

Result<std::int64_t> id_member(const Json& args, const char* key) {
    // The order matters: contains must succeed before the const operator[] is used, because that
    // operator requires the key to exist.
    if (!args.is_object() || !args.contains(key) || !args[key].is_number_integer()) {
        return fail(std::string("expected an integer member `") + key + "`");
    }
    return args[key].get<std::int64_t>();
}

// A target is the window label, or an object naming it; only "main" exists.
bool targets_main_window(const Json& target) {
    if (target.is_string()) return target.get<std::string>() == kWindowLabel;
    if (target.is_object() && target.contains("label") && target["label"].is_string()) {
        return target["label"].get<std::string>() == kWindowLabel;
    }
    // A missing or null target counts as the main window; other kinds of value, such as a number
    // or an object without a text label, do not.
    return target.is_null();
}

Result<Json> emit_from_page(EventHub& hub, const Json& args) {
    auto event = string_member(args, "event");
    if (!event) return fail(event);
    // An event without a payload is sent with null.
    auto payload = args.contains("payload") ? args["payload"] : Json();
    if (auto sent = hub.emit(*event, payload); !sent) return fail(sent);
    return Json();
}

}  // namespace

void add_event_operations(ShellOperations& operations, EventHub& hub) {
    operations["event|listen"] = [&hub](const Json& args) -> Result<Json> {
        auto event = string_member(args, "event");
        auto id = id_member(args, "handler");
        if (!event) return fail(event);
        if (!id) return fail(id);
        hub.add_listener(*event, *id);
        // Returns the page's own id, the value "event|unlisten" expects as eventId.
        return Json(*id);
    };
    operations["event|unlisten"] = [&hub](const Json& args) -> Result<Json> {
        auto event = string_member(args, "event");
        auto id = id_member(args, "eventId");
        if (!event) return fail(event);
        if (!id) return fail(id);
        hub.remove_listener(*event, *id);
        return Json();
    };
    operations["event|emit"] = [&hub](const Json& args) { return emit_from_page(hub, args); };
    operations["event|emit_to"] = [&hub](const Json& args) -> Result<Json> {
        // value() throws on anything but an object; such arguments fail in emit_from_page.
        Json target = args.is_object() ? args.value("target", Json()) : Json();
        // An event for another target is dropped and still reported as success, before its name is
        // even checked.
        if (!targets_main_window(target)) return Json();
        return emit_from_page(hub, args);
    };
}

}  // namespace quenlark::shell
