#include "config/configuration_snapshot.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

// Which jobs of a new read a reload keeps with their due moments: the same
// job (by name, or by task and times) with the same times, each old job
// once.
TEST(KeptJobsTest, TheSameJobWithTheSameTimesIsKeptOnce) {
  const std::vector<JobKey> before = {
      {"backup", "cron 0 3", "nightly"},
      {"tick", "period 60", ""},
      {"tick", "period 60", ""},
      {"report", "period 3600", "report"},
  };
  const std::vector<JobKey> after = {
      {"copy", "cron 0 3", "nightly"},       // same name, same times, other task: kept
      {"tick", "period 60", ""},             // the first of two identical jobs
      {"report", "period 7200", "report"},   // same name, other times: afresh
      {"tick", "period 60", ""},             // the second
      {"tick", "period 60", ""},             // a third: new
      {"tick", "period 30", ""},             // other times: another job
  };
  EXPECT_EQ(KeptJobs(before, after), (std::vector<int32_t>{0, 1, -1, 2, -1, -1}));
  EXPECT_EQ(KeptJobs({}, after), std::vector<int32_t>(after.size(), -1)) << "nothing before: all new";
  EXPECT_TRUE(KeptJobs(before, {}).empty());
}

}  // namespace
}  // namespace tovrin
