// A change of the machine's zone while the service runs: local times and
// the selection follow it. The zone here is a file in a scratch folder that
// TZ names, replaced the way a zone update replaces a file (a rename).
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "base/sync.h"
#include "base/testing.h"
#include "config/configuration.h"
#include "sched/due_jobs.h"
#include "sched/sched_testing.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using testing::Utc;

constexpr FileTime kHour = 3600 * kTicksPerSecond;

// From here on the process is killed when it looks at a file's status.
bool KillOnStat() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_newfstatat, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_stat, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_lstat, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_statx, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

class ZoneChange : public ::testing::Test {
 protected:
  void SetUp() override {
    zone_ = dir_.path() / "zone";
    ReplaceZone("Europe/Berlin");
    const char* old = getenv("TZ");
    if (old != nullptr) saved_ = old;
    had_zone_ = old != nullptr;
    setenv("TZ", zone_.c_str(), 1);
    tzset();
    FollowZoneChanges();
  }
  void TearDown() override {
    TheConfiguration.JobTable = nullptr;
    TheConfiguration.JobCount = 0;
    NextDueTime = 0;
    if (had_zone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    FollowZoneChanges();
  }
  void ReplaceZone(const std::string& name) {
    const fs::path next = dir_.path() / "zone.next";
    fs::copy_file("/usr/share/zoneinfo/" + name, next, fs::copy_options::overwrite_existing);
    fs::rename(next, zone_);
  }

  testing::TempDir dir_;
  fs::path zone_;
  std::string saved_;
  bool had_zone_ = false;
};

TEST_F(ZoneChange, LocalTimeFollowsTheZoneFile) {
  const FileTime winter = Utc(2025, 1, 15, 12, 0);
  EXPECT_EQ(UtcOffsetAt(winter), 1 * kHour);
  ReplaceZone("Asia/Tokyo");
  CurrentLocalTime();  // a log time stamp looks at the zone first
  EXPECT_EQ(UtcOffsetAt(winter), 9 * kHour);
  EXPECT_FALSE(FollowZoneChanges()) << "nothing changed since";
  // Again, and back: each change is followed, and TZ still names the file.
  ReplaceZone("America/New_York");
  EXPECT_TRUE(FollowZoneChanges());
  EXPECT_EQ(UtcOffsetAt(winter), -5 * kHour);
  ReplaceZone("Europe/Berlin");
  EXPECT_TRUE(FollowZoneChanges());
  EXPECT_EQ(UtcOffsetAt(winter), 1 * kHour);
  EXPECT_TRUE(fs::equivalent(getenv("TZ"), zone_));
}

// A log entry's time stamp must not cost a look at the zone's file while the
// due timer watches its folder; it follows a change once the watch saw it.
TEST_F(ZoneChange, WhileTheTimerWatchesATimeStampLooksAtNoFile) {
  const FileTime winter = Utc(2025, 1, 15, 12, 0);
  WakeTimer timer;
  ASSERT_TRUE(timer.valid());
  CurrentLocalTime();  // the first after the watch began looks once
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!KillOnStat()) _exit(2);
    for (int i = 0; i < 100; ++i) CurrentLocalTime();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS ? "a time stamp looked at a file" : "the child failed");

  ReplaceZone("Asia/Tokyo");
  Event stop(Event::Mode::kManualReset, false);
  Waitable* waits[] = {&stop, &timer};
  ASSERT_EQ(WaitAny(waits, 2, 5'000), 1) << "the change of zone wakes the service";
  timer.Arm(CurrentUtc() + kHour, false);  // as the service does when woken
  CurrentLocalTime();
  EXPECT_EQ(UtcOffsetAt(winter), 9 * kHour);
}

TEST_F(ZoneChange, TheDueTimerWakesAndTheSelectionFollows) {
  Job job;
  job.cron = testing::Cron("0 7 * * *");
  job.flags = HasCron;
  job.task = 0;
  std::vector<Job> jobs{job};
  TheConfiguration.JobTable = jobs.data();
  TheConfiguration.JobCount = 1;
  StartSchedule(TheConfiguration);

  WakeTimer timer;
  ASSERT_TRUE(timer.valid());
  Event stop(Event::Mode::kManualReset, false);
  Waitable* waits[] = {&stop, &timer};
  DueList list;
  SelectDueJobs(timer, list, true);
  const FileTime berlin = NextDueTime;
  ASSERT_NE(berlin, 0);
  EXPECT_EQ(WaitAny(waits, 2, 50), -1);

  ReplaceZone("Asia/Tokyo");
  EXPECT_EQ(WaitAny(waits, 2, 5'000), 1) << "the change of zone wakes the service";
  // As the service main does when woken before its moment.
  SelectDueJobs(timer, list, false);
  // 07:00 in Tokyo is 22:00 UTC.
  const FileTime now = CurrentUtc();
  FileTime tokyo = now - now % kTicksPerDay + 22 * kHour;
  if (tokyo <= now) tokyo += kTicksPerDay;
  EXPECT_EQ(NextDueTime, tokyo + kDueMargin);
  EXPECT_EQ(timer.armed_due(), NextDueTime);
  EXPECT_EQ(WaitAny(waits, 2, 50), -1) << "armed anew, the timer waits again";
}

}  // namespace
}  // namespace tovrin
