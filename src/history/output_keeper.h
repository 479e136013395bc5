// What is kept of a run's output when the programs print more than its
// limit: the start, up to a small part of the limit, and the end, which
// holds the lines that explain how the run ended, with one line between
// them that says how much was left out. Memory is the limit at most,
// however much is printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

/// How much of a run's output is kept when its job says nothing: 1 MiB.
inline constexpr uint64_t kDefaultOutputLimit = 1024 * 1024;

class OutputKeeper {
 public:
  /// Keeps at most `limit` bytes (the marker line comes on top).
  explicit OutputKeeper(uint64_t limit);

  /// Takes in the next piece of the output.
  void Add(std::string_view data);

  /// How many bytes were taken in, and whether some of them are left out.
  uint64_t total() const { return total_; }
  bool cut() const { return total_ > head_.size() + tail_size_; }

  /// What is kept: the whole output when it fitted; else the start to its
  /// last line end, the marker line, and the end from its first whole line.
  std::string Kept() const;

  /// The line put between start and end for `left_out` bytes left out.
  static std::string MarkerLine(uint64_t left_out);

 private:
  uint64_t head_limit_;
  uint64_t tail_limit_;
  uint64_t total_ = 0;
  std::string head_;
  // The end of the output, as a ring once it is full: `tail_start_` is
  // where its oldest byte is.
  std::vector<char> tail_;
  size_t tail_start_ = 0;
  size_t tail_size_ = 0;
};

}  // namespace tovrin
