/*
 * Works out the expected path from ExecutablePath by the same cut at the last '.', so the test
 * holds wherever the test program lies.
 */
#include "front/module_path.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(ModulePath, ReplacesTheExtensionOfTheRunningExecutable) {
  const std::optional<Text> exe = ExecutablePath();
  ASSERT_TRUE(exe);
  const std::optional<Text> conf = ModulePathWithExtension(u".conf");
  ASSERT_TRUE(conf);
  const size_t dot = exe->rfind(u'.');
  EXPECT_EQ(*conf, (dot == Text::npos ? Text() : exe->substr(0, dot)) + u".conf");
}

}  // namespace
}  // namespace tovrin
