/*
 * Checks that an event set from another thread releases a timed wait and stays set until it is
 * reset.
 */
#include "platform/manual_reset_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillmark {
namespace {

TEST(ManualResetEvent, StaysSetUntilResetAndWakesWaiters) {
    ManualResetEvent event;
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(std::chrono::milliseconds(10)));
    // The lambda holds the event by reference, so the thread is joined before the event leaves
    // scope.
    std::thread setter([&] { event.set(); });
    EXPECT_TRUE(event.waitFor(std::chrono::seconds(10)));
    setter.join();
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.isSet()) << "a manual-reset event is not consumed by a wait";
    event.reset();
    EXPECT_FALSE(event.isSet());
}

}  // namespace
}  // namespace quillmark
