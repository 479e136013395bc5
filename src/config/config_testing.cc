/*
 * Runs the real configuration reader on bytes a test supplies and hands back what it logged. The
 * bytes go into a temporary folder, ConfPath points there for one read, and a recorder takes the
 * log entries meanwhile. The tables stay in TheConfiguration for the caller to inspect and free.
 */
#include "config/config_testing.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "config/configuration.h"

namespace tovrin::testing {

void EntryRecorder::EndEntry() {
  // Separator, then "DD-MM-YYYY HH:MM:SS - ".
  const size_t prefix = LogEntrySeparator().size() + 22;
  // An entry shorter than the prefix is kept whole, since substr throws when its start lies past
  // the end.
  entries.push_back(entry_.size() >= prefix ? entry_.substr(prefix) : entry_);
  entry_.clear();
}

std::string Utf16LeFileBytes(TextView text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::vector<Text> ReadConfigurationBytes(const std::string& bytes) {
  TempDir dir;
  WriteBytes(dir.path() / "halvo.conf", bytes);
  const Text path = dir.File("halvo.conf");
  const std::optional<Text> saved = ConfPath;
  ConfPath = path;
  EntryRecorder recorder;
  OpenLogToSink(&recorder);
  const bool read = ReadConfiguration();
  // The recorder is a local, so the log must let go of it before the return.
  OpenLogToSink(nullptr);
  ConfPath = saved;

  EXPECT_TRUE(read);
  std::vector<Text>& entries = recorder.entries;
  if (entries.size() < 2) {
    ADD_FAILURE() << "the reader logs at least two lines";
    return entries;
  }
  EXPECT_EQ(entries.front(), u" Reading configuration from '" + path + u"'... ");
  EXPECT_EQ(entries.back(), u" Readed.");
  return std::vector<Text>(entries.begin() + 1, entries.end() - 1);
}

std::vector<Text> ReadConfigurationText(TextView text) {
  return ReadConfigurationBytes(Utf16LeFileBytes(text));
}

}  // namespace tovrin::testing
