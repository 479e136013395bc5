// A file of lines that the service appends to and that is read back by
// lines: the run history, and the log on Linux. Appending keeps every line
// whole: a line cut short (by a crash, or by a full disk) never has the next
// glued to it. Reading is bounded: whatever the file holds, a reader keeps at
// most one line and one chunk in memory and reads at most the newest part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/file.h"
#include "base/text.h"

namespace tovrin {

class Waitable;

class LineFile {
 public:
  using Opened = File::AppendOpen;

  /// Opens `path` for appending under the open rules of File::OpenForAppend
  /// (owners, links, FIFOs, the writer's lock), making its missing folder
  /// when `make_folder` and that is safe. An existing regular file whose
  /// last line has no end is noted, so that the next line starts anew.
  Opened Open(const Text& path, bool make_folder, std::string* why = nullptr);

  bool IsOpen() const { return file_.IsOpen(); }

  /// Whether the file is a regular one: only those have a size, are
  /// rotated, and have a cut line taken back.
  bool regular() const { return regular_; }

  /// The file's size as it is now (another program may have changed it),
  /// or 0 for a file that is not regular.
  uint64_t Size() const;

  /// Whether the file ends inside a line; kept up to date by the writes
  /// that go through file().
  bool ends_mid_line() const { return ends_mid_line_; }
  void set_ends_mid_line(bool mid_line) { ends_mid_line_ = mid_line; }

  /// Appends `line`, which ends in LF, in one write, after an LF of its own
  /// when the file ends inside a line. When only part of it was written (a
  /// full disk) the part is taken back from a regular file. False, with
  /// `why`, when the line is not in the file whole.
  bool AppendLine(std::string_view line, std::string* why = nullptr);

  /// Renames the open file at `path` to `to`, replacing `to`, and opens
  /// `path` anew. Only a regular file is rotated: false, with `why`, for
  /// any other, or when the rename failed (the file stays open then).
  bool Rotate(const Text& path, const Text& to, std::string* why = nullptr);

  bool Close() { return file_.Close(); }

  /// The open file, for a writer that encodes its own lines (the log).
  File& file() { return file_; }

 private:
  File file_;
  bool regular_ = false;
  bool ends_mid_line_ = false;
};

/// How much of a file ReadLines takes in.
struct LineReadLimits {
  size_t longest_line = 8 * 1024;  // longer lines are skipped and counted
  uint64_t most_bytes = 8 * 1024 * 1024;  // of a longer file, the newest part
};

enum class LineRead {
  kRead,     // every line that fits was passed on
  kMissing,  // no file at the path
  kRefused,  // not a regular file, or not one that may be trusted (`why`)
  kFailed,   // could not be opened or read
  kGaveUp,   // `give_up` was set while reading
};

/// Reads the lines of the regular file at `path`, shared with a writer,
/// and passes each (without its line end, CR LF or LF; empty lines left
/// out) to `each`, oldest first. Of a file longer than `limits.most_bytes`
/// only the last that many bytes are read, from the first line that starts
/// there. Lines longer than `limits.longest_line` are counted in `*skipped`
/// and not passed on. Nothing is reserved by the file's size. Between
/// chunks the read gives way to `give_up` (may be null) when it is set.
LineRead ReadLines(const Text& path, const LineReadLimits& limits,
                   const std::function<void(std::string_view)>& each, size_t* skipped,
                   Waitable* give_up = nullptr, std::string* why = nullptr);

}  // namespace tovrin
