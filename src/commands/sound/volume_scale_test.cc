/*
 * Checks that volumes keep their order and their value through control ranges of at least 65536
 * positions, and that coarser ranges round to the nearest value and stop at their bounds.
 */
#include "commands/sound/volume_scale.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tovrin {
namespace {

TEST(VolumeScale, EveryVolumeSurvivesTheWayThereAndBack) {
  const struct {
    int64_t min, max;
  } ranges[] = {
      {0, 65536},           // a sound server's sink: 100% is 65536
      {0, 65535},           // a 16-bit control
      {-70000, 70000},      // negative bounds
      {5, int64_t{1} << 40},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.max);
    EXPECT_EQ(VolumeToControl(0, r.min, r.max), r.min);
    EXPECT_EQ(VolumeToControl(65535, r.min, r.max), r.max);
    // One below the minimum, so volume 0 passes the strict comparison too.
    int64_t previous = r.min - 1;
    for (uint32_t volume = 0; volume <= 65535; ++volume) {
      const int64_t raw = VolumeToControl(volume, r.min, r.max);
      // Strictly rising means that no two volumes share a control value.
      ASSERT_GT(raw, previous) << volume;
      ASSERT_EQ(VolumeFromControl(raw, r.min, r.max), volume);
      previous = raw;
    }
  }
}

TEST(VolumeScale, ControlValuesRoundToTheNearestVolume) {
  EXPECT_EQ(VolumeFromControl(16384, 0, 65536), 16384u);  // 16383.75
  EXPECT_EQ(VolumeFromControl(50, 0, 100), 32768u);       // 32767.5 goes up
  EXPECT_EQ(VolumeFromControl(-5, 0, 100), 0u);           // outside: the nearer bound
  EXPECT_EQ(VolumeFromControl(101, 0, 100), 65535u);
  EXPECT_EQ(VolumeToControl(32768, 0, 100), 50);          // 50.0008
  // The volume is cut to 65535 before scaling; 70000 would otherwise give 107.
  EXPECT_EQ(VolumeToControl(70000, 0, 100), 100);
}

}  // namespace
}  // namespace tovrin
