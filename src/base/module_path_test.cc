/*
 * Checks the derived path against one built from ExecutablePath and ExtensionStart, so the test
 * binary may lie anywhere.
 */
#include "base/module_path.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(ModulePath, ReplacesTheExtensionOfTheRunningExecutable) {
  const std::optional<Text> exe = ExecutablePath();
  ASSERT_TRUE(exe);
  const std::optional<Text> conf = ModulePathWithExtension(u".conf");
  ASSERT_TRUE(conf);
  EXPECT_EQ(*conf, exe->substr(0, ExtensionStart(*exe)) + u".conf");
}

}  // namespace
}  // namespace tovrin
