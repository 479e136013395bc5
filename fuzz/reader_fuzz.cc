// Fuzz target: the configuration reader end to end, as `halvo check --steps
// --next` drives it: the bytes become the configuration file, which is read,
// listed and previewed, then read once more with the configuration heap
// failing after a number of allocations that the input chooses.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/paths.h"
#include "base/time.h"
#include "config/config_heap.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "config/report.h"
#include "log/log.h"
#include "sched/schedule_preview.h"

namespace tovrin {
namespace {

// Counts entries and units; keeps nothing.
class NullSink : public LogSink {
 public:
  void Write(const char16_t*, size_t count) override { units_ += count; }
  void EndEntry() override { ++entries_; }
  size_t entries_ = 0;
  size_t units_ = 0;
};

// Takes the reader's messages as `halvo check` does, warnings and hints
// included, so that those are looked for on every input; keeps nothing.
class NoteSink : public DiagnosticSink {
 public:
  bool WantsNotes() const override { return true; }
  void Report(const Diagnostic& diagnostic) override { units_ += diagnostic.text.size(); }
  size_t units_ = 0;
};

// 2025-03-29 12:00 UTC: the preview crosses the spring change of the zone.
constexpr FileTime kFrom = 133'876'368'000'000'000;

std::string& ConfFile() {
  static std::string path;
  return path;
}

void ReadListAndPreview(bool expect_read) {
  NullSink sink;
  NoteSink notes;
  OpenLogToSink(&sink);
  SetDiagnosticSink(&notes);
  const bool read = ReadConfiguration();
  SetDiagnosticSink(nullptr);
  OpenLogToSink(nullptr);
  if (expect_read && !read) abort();  // the file is there: it must be read
  if (read) {
    const Text listing = ConfigurationListing(TheConfiguration);
    const std::vector<Text> preview = PreviewSchedule(TheConfiguration, 8, kFrom);
    if (preview.size() > 8 + 1) abort();
    (void)listing;
  }
  FreeConfiguration();
}

}  // namespace
}  // namespace tovrin

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  const char* dir = getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/halvo-fuzz-reader-" +
                     std::to_string(getpid()) + ".conf";
  tovrin::ConfFile() = path;
  tovrin::ConfPath = tovrin::Widen(path);
  atexit([] { unlink(tovrin::ConfFile().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovrin;
  FILE* file = fopen(ConfFile().c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) fwrite(data, 1, size, file);
  fclose(file);

  ReadListAndPreview(true);

  // Again with the heap failing after a number of allocations that the
  // input chooses: every failure must be reported and leave nothing behind.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  testing::FailConfigAllocationsAfter(static_cast<int>(hash % 48));
  ReadListAndPreview(true);
  testing::FailConfigAllocationsAfter(-1);
  return 0;
}
