#include "history/output_keeper.h"

#include <algorithm>

namespace tovrin {

OutputKeeper::OutputKeeper(uint64_t limit)
    // A sixteenth for the start: enough for a program's first words (what
    // it was asked to do), the rest for its last.
    : head_limit_(limit / 16), tail_limit_(limit - limit / 16) {}

void OutputKeeper::Add(std::string_view data) {
  total_ += data.size();
  if (head_.size() < head_limit_) {
    const size_t take = std::min<uint64_t>(head_limit_ - head_.size(), data.size());
    head_.append(data.substr(0, take));
    data.remove_prefix(take);
  }
  if (data.empty() || tail_limit_ == 0) return;
  if (data.size() >= tail_limit_) {
    // The piece alone fills the end: only its last part is kept.
    data.remove_prefix(data.size() - tail_limit_);
    tail_.assign(data.begin(), data.end());
    tail_start_ = 0;
    tail_size_ = tail_.size();
    return;
  }
  // Grown as it is filled, so that a run that prints little costs little.
  if (tail_.size() < tail_limit_) {
    const size_t room = tail_limit_ - tail_.size();
    const size_t take = std::min(room, data.size());
    tail_.insert(tail_.end(), data.begin(), data.begin() + take);
    tail_size_ = tail_.size();
    data.remove_prefix(take);
    if (data.empty()) return;
  }
  // Full: the newest bytes go over the oldest.
  while (!data.empty()) {
    const size_t take = std::min(tail_.size() - tail_start_, data.size());
    std::copy(data.begin(), data.begin() + take, tail_.begin() + tail_start_);
    tail_start_ = (tail_start_ + take) % tail_.size();
    data.remove_prefix(take);
  }
}

std::string OutputKeeper::MarkerLine(uint64_t left_out) {
  return "[... " + std::to_string(left_out) + " bytes of output left out ...]\n";
}

std::string OutputKeeper::Kept() const {
  std::string tail;
  tail.reserve(tail_size_);
  tail.append(tail_.begin() + tail_start_, tail_.end());
  tail.append(tail_.begin(), tail_.begin() + tail_start_);
  if (!cut()) return head_ + tail;
  // Cut where lines begin and end, when the parts have any.
  std::string_view start = head_;
  const size_t start_end = start.rfind('\n');
  if (start_end != std::string_view::npos) start = start.substr(0, start_end + 1);
  std::string_view end = tail;
  const size_t end_begin = end.find('\n');
  if (end_begin != std::string_view::npos && end_begin + 1 < end.size()) end.remove_prefix(end_begin + 1);
  std::string kept(start);
  if (!kept.empty() && kept.back() != '\n') kept += '\n';
  kept += MarkerLine(total_ - start.size() - end.size());
  kept.append(end);
  return kept;
}

}  // namespace tovrin
