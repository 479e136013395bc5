// The event log for real, as far as Wine keeps one: the source opens and
// the event is taken.
#include <gtest/gtest.h>

#include "log/event_sink.h"
#include "log/event_sink_testing.h"

namespace tovrin {
namespace {

TEST(EventSinkWin32, TheEventLogTakesALine) {
  EXPECT_TRUE(PlatformEventSink().Say(u"event sink test: t\u00E2che"));
}

TEST(EventSinkWin32, ATestsSinkStandsInWhileItLives) {
  {
    testing::RecordingEventSink events;
    EXPECT_EQ(&TheEventSink(), &events);
    TheEventSink().Say(u"x");
    EXPECT_EQ(events.lines(), std::vector<Text>{u"x"});
  }
  EXPECT_EQ(&TheEventSink(), &PlatformEventSink());
}

}  // namespace
}  // namespace tovrin
