/*
 * Checks that the hub collects events from any thread until take_delivery_script hands them over
 * as one script call, emptying the batch. The wake callback announces a batch, not each event, and
 * a drain with nothing to deliver gives an empty string.
 */
#include "shell/bridge/event_hub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quenlark::shell {
namespace {

TEST(EventHub, BatchesEventsFromAnotherThreadInOrderWithOneWakePerDrain) {
    std::atomic<int> wakes = 0;
    EventHub hub([&wakes] { ++wakes; });
    hub.add_listener("progress", 1);
    std::thread worker([&hub] {
        for (int i = 0; i < 1000; ++i) (void)hub.emit("progress", i);
    });
    worker.join();
    // A thousand emits with no drain between them wake once; the join above makes the count final.
    EXPECT_EQ(wakes, 1);

    std::string script = hub.take_delivery_script();
    std::string expected = "window.__QUENLARK_DELIVER__([";
    for (int i = 0; i < 1000; ++i)
        expected += (i ? ",[" : "[") + std::string("\"progress\",") + std::to_string(i) + "]";
    EXPECT_EQ(script, expected + "]);");
    EXPECT_EQ(hub.take_delivery_script(), "");

    (void)hub.emit("progress", 1000);  // after a drain, the next emit wakes again
    EXPECT_EQ(wakes, 2);
}

TEST(EventHub, DeliversOnlyEventsThatHaveAListenerAtDrainTime) {
    EventHub hub([] {});
    (void)hub.emit("early", 1);  // nobody listens yet
    hub.add_listener("early", 1);
    hub.add_listener("early", 2);
    // Listeners added after the emit do not bring the event back, even though they precede the
    // drain.
    EXPECT_EQ(hub.take_delivery_script(), "");

    hub.remove_listener("early", 1);  // one handler left: still delivered
    (void)hub.emit("early", Json{{"a", "\u2028</script>"}});
    EXPECT_EQ(hub.take_delivery_script(),
              "window.__QUENLARK_DELIVER__([[\"early\",{\"a\":\"\u2028</script>\"}]]);");

    hub.remove_listener("early", 2);
    (void)hub.emit("early", 3);
    EXPECT_EQ(hub.take_delivery_script(), "");
}

}  // namespace
}  // namespace quenlark::shell
