#include "sched/wake_timer.h"

#include <gtest/gtest.h>

#include "base/local_time.h"
#include "base/sync.h"

namespace tovrin {
namespace {

constexpr FileTime kHour = 3600 * kTicksPerSecond;

TEST(WakeTimer, FiresAtItsMomentAndStaysSignalledUntilArmedAgain) {
  for (const bool wake : {false, true}) {
    SCOPED_TRACE(wake ? "asking to wake" : "not waking");
    WakeTimer timer;
    ASSERT_TRUE(timer.valid());
    Event stop(Event::Mode::kManualReset, false);
    Waitable* waits[] = {&stop, &timer};

    ASSERT_TRUE(timer.Arm(CurrentUtc() + 200 * kTicksPerMs, wake));
    EXPECT_FALSE(timer.IsSignaled());
    EXPECT_EQ(WaitAny(waits, 2, 10'000), 1);
    RecordProperty(wake ? "can_wake" : "plain", timer.can_wake() ? "yes" : "no");
    // Manual reset: a wait does not consume the signal.
    EXPECT_TRUE(timer.IsSignaled());
    EXPECT_EQ(WaitAny(waits, 2, 0), 1);

    ASSERT_TRUE(timer.Arm(CurrentUtc() + kHour, wake));
    EXPECT_FALSE(timer.IsSignaled());
    EXPECT_EQ(WaitAny(waits, 2, 50), -1);
    stop.Set();
    EXPECT_EQ(WaitAny(waits, 2, 0), 0);
  }
}

TEST(WakeTimer, MomentInThePastSignalsAtOnce) {
  WakeTimer timer;
  ASSERT_TRUE(timer.Arm(CurrentUtc() - kHour, false));
  EXPECT_EQ(timer.Wait(10'000), WaitResult::kSignaled);
  ASSERT_TRUE(timer.Arm(1, true));
  EXPECT_EQ(timer.Wait(10'000), WaitResult::kSignaled);
}

TEST(WakeTimer, SwitchingTheWakeRequestKeepsOneMoment) {
  WakeTimer timer;
  // Armed to wake far ahead, then plainly soon: only the soon one counts.
  ASSERT_TRUE(timer.Arm(CurrentUtc() + kHour, true));
  ASSERT_TRUE(timer.Arm(CurrentUtc() + 100 * kTicksPerMs, false));
  EXPECT_EQ(timer.Wait(10'000), WaitResult::kSignaled);
  // And back: the plain one, already fired, no longer signals.
  ASSERT_TRUE(timer.Arm(CurrentUtc() + kHour, true));
  EXPECT_FALSE(timer.IsSignaled());
  EXPECT_EQ(timer.armed_due() > CurrentUtc(), true);
  EXPECT_TRUE(timer.armed_wake());
}

}  // namespace
}  // namespace tovrin
