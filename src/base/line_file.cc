#include "base/line_file.h"

#include <algorithm>
#include <memory>

#include "base/sync.h"

namespace tovrin {
namespace {

// Whether the regular file at `path`, `size` bytes long, ends in an LF.
bool EndsInLineEnd(const Text& path, int64_t size) {
  File reader;
  char last = '\n';
  size_t got = 0;
  if (size <= 0 || reader.OpenToRead(path) != File::ReadOpen::kOpened ||
      !reader.Seek(static_cast<uint64_t>(size - 1)) || !reader.Read(&last, 1, &got) || got != 1) {
    return true;
  }
  return last == '\n';
}

}  // namespace

LineFile::Opened LineFile::Open(const Text& path, bool make_folder, std::string* why) {
  if (file_.IsOpen()) return Opened::kFailed;
  if (make_folder) File::MakeParentFolder(path);
  const Opened opened = file_.OpenForAppend(path, why);
  if (opened == Opened::kFailed) return opened;
  const int64_t size = file_.RegularSize();
  regular_ = size >= 0;
  // A line cut short by a crash: the next line starts after an LF.
  ends_mid_line_ = opened == Opened::kExisted && regular_ && !EndsInLineEnd(path, size);
  return opened;
}

uint64_t LineFile::Size() const {
  const int64_t size = regular_ ? file_.RegularSize() : -1;
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool LineFile::AppendLine(std::string_view line, std::string* why) {
  std::string joined;
  if (ends_mid_line_) {
    joined.reserve(line.size() + 1);
    joined += '\n';
    joined += line;
    line = joined;
  }
  size_t written = 0;
  if (file_.Write(line.data(), line.size(), &written, why)) {
    ends_mid_line_ = false;
    return true;
  }
  if (written == 0) return false;
  // A full disk took part of the line. The part goes again from where the
  // file now ends, whatever another program did to it meanwhile, so that
  // the next line starts a line of its own; a file with no size to cut
  // (a pipe, a terminal) ends inside a line instead.
  const int64_t size = regular_ ? file_.RegularSize() : -1;
  if (size >= static_cast<int64_t>(written) && file_.Truncate(static_cast<uint64_t>(size) - written)) return false;
  ends_mid_line_ = line[written - 1] != '\n';
  return false;
}

bool LineFile::Rotate(const Text& path, const Text& to, std::string* why) {
  if (!regular_) {
    if (why != nullptr) *why = "not a regular file";
    return false;
  }
  // Closed before the rename, which Windows refuses on a file this process
  // has open for writing.
  file_.Close();
  const bool renamed = File::Replace(path, to);
  std::string open_why;
  if (Open(path, false, &open_why) == Opened::kFailed) {
    if (why != nullptr) *why = (renamed ? "" : "not renamed; ") + open_why;
    return false;
  }
  if (!renamed && why != nullptr) *why = "it could not be renamed";
  return renamed;
}

LineRead ReadLines(const Text& path, const LineReadLimits& limits,
                   const std::function<void(std::string_view)>& each, size_t* skipped, Waitable* give_up,
                   std::string* why) {
  File file;
  switch (file.OpenToRead(path, why)) {
    case File::ReadOpen::kOpened: break;
    case File::ReadOpen::kMissing: return LineRead::kMissing;
    case File::ReadOpen::kRefused: return LineRead::kRefused;
    case File::ReadOpen::kFailed: return LineRead::kFailed;
  }
  const int64_t size = file.RegularSize();
  // Of a longer file, the newest part, from the first whole line in it.
  bool in_cut_line = false;
  if (size > 0 && static_cast<uint64_t>(size) > limits.most_bytes) {
    if (!file.Seek(static_cast<uint64_t>(size) - limits.most_bytes)) return LineRead::kFailed;
    in_cut_line = true;
  }
  constexpr size_t kChunk = 64 * 1024;
  const std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::string line;
  bool too_long = false;
  const auto end_line = [&] {
    if (in_cut_line) {
      in_cut_line = false;
    } else if (too_long) {
      ++*skipped;
    } else {
      std::string_view whole(line);
      if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
      if (!whole.empty()) each(whole);
    }
    line.clear();
    too_long = false;
  };
  uint64_t read = 0;
  while (read < limits.most_bytes) {
    if (give_up != nullptr && give_up->IsSignaled()) return LineRead::kGaveUp;
    size_t got = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, limits.most_bytes - read));
    if (!file.Read(chunk.get(), want, &got)) return LineRead::kFailed;
    if (got == 0) break;
    read += got;
    std::string_view rest(chunk.get(), got);
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      if (!in_cut_line && !too_long) {
        if (line.size() + piece.size() > limits.longest_line + 1) {  // room for a CR
          too_long = true;
          line.clear();
        } else {
          line += piece;
        }
      }
      if (end == std::string_view::npos) break;
      end_line();
      rest.remove_prefix(end + 1);
    }
  }
  // A last line without its end: a line being written, or cut by a crash.
  if (!line.empty() || too_long) end_line();
  return LineRead::kRead;
}

}  // namespace tovrin
