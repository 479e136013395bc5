/*
 * Writes moments as local time with their offset, reads local times back, and replays selections
 * to show what comes due. PreviewSchedule keeps one set of schedules through all its selections,
 * so a job put off by one is seen by the next; NextDueByJob gives each job a fresh schedule
 * instead.
 */
#include "sched/schedule_preview.h"

#include "base/local_time.h"
#include "config/config_listing.h"
#include "sched/due_jobs.h"

namespace tovrin {
namespace {

// Collects the digits lowest first and then takes them off in reverse, padding with zeros: 7 in
// two digits becomes 07. A longer number is written whole; `value` must not be negative.
void AppendNumber(Text* out, int64_t value, int digits) {
  char16_t buffer[20];
  int length = 0;
  do {
    buffer[length++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value > 0 || length < digits);
  while (length > 0) out->push_back(buffer[--length]);
}

}  // namespace

Text MomentText(FileTime utc) {
  SystemTime local;
  // Without a local conversion the date and time are written from the UTC fields.
  if (!UtcToLocal(utc, &local)) FileTimeToSystemTime(utc, &local);
  Text text;
  AppendNumber(&text, local.year, 4);
  text += u'-';
  AppendNumber(&text, local.month, 2);
  text += u'-';
  AppendNumber(&text, local.day, 2);
  text += u'T';
  AppendNumber(&text, local.hour, 2);
  text += u':';
  AppendNumber(&text, local.minute, 2);
  text += u':';
  AppendNumber(&text, local.second, 2);
  const int64_t minutes = UtcOffsetAt(utc) / kTicksPerMinute;
  text += minutes < 0 ? u'-' : u'+';
  // The sign is already written, so the division works on the magnitude: -210 minutes becomes
  // -03:30, where a signed remainder would bring in a second minus.
  const int64_t magnitude = minutes < 0 ? -minutes : minutes;
  AppendNumber(&text, magnitude / 60, 2);
  text += u':';
  AppendNumber(&text, magnitude % 60, 2);
  return text;
}

namespace {

// Reads exactly `digits` decimal digits at `*at`.
bool ReadDigits(TextView text, size_t* at, int digits, int* value) {
  // On failure neither `*at` nor `*value` is changed.
  uint32_t number = 0;
  if (*at + digits > text.size() || !ParseDigits(text.substr(*at, digits), &number)) return false;
  *value = static_cast<int>(number);
  *at += digits;
  return true;
}

bool ReadChar(TextView text, size_t* at, char16_t expected) {
  if (*at >= text.size() || text[*at] != expected) return false;
  ++*at;
  return true;
}

}  // namespace

std::vector<Text> PreviewSchedule(const Configuration& config, uint32_t count, FileTime from) {
  // The service's selections replayed, from a schedule as the service starts
  // it, so that the deferrals of a full list come out as they would there.
  std::vector<JobSchedule> schedules = SchedulesAsRead(config.JobTable, config.JobCount);
  std::vector<Text> lines;
  FileTime now = from;
  DueList list;
  while (lines.size() < count) {
    SelectDue(config.JobTable, schedules.data(), config.JobCount, now, &list);
    if (list.count == 0) break;
    Text line = MomentText(list.moment);
    for (uint32_t i = 0; i < list.count; ++i) {
      line += u'\t';
      line += TaskNameOf(config, config.JobTable[list.jobs[i]].task);
    }
    lines.push_back(std::move(line));
    // Counting on from past the listed moment keeps the same moment from being selected again.
    now = list.moment + kDueMargin;  // as NextDueTime after the dispatch
  }
  return lines;
}

std::vector<FileTime> NextDueByJob(const Configuration& config, FileTime from) {
  std::vector<FileTime> next(config.JobCount, 0);
  DueList list;
  for (uint32_t i = 0; i < config.JobCount; ++i) {
    // A table of one job can't fill the list, so no other job can put this one off.
    JobSchedule schedule = ScheduleAsRead(config.JobTable[i]);
    next[i] = SelectDue(&config.JobTable[i], &schedule, 1, from, &list);
  }
  return next;
}

bool ParseLocalDateTime(TextView text, FileTime* utc) {
  int year, month, day, hour, minute, second;
  size_t at = 0;
  // Reading stops at the first mismatch, and the closing length test refuses anything left over,
  // such as a trailing Z.
  if (!ReadDigits(text, &at, 4, &year) || !ReadChar(text, &at, u'-') ||
      !ReadDigits(text, &at, 2, &month) || !ReadChar(text, &at, u'-') ||
      !ReadDigits(text, &at, 2, &day) || !ReadChar(text, &at, u'T') ||
      !ReadDigits(text, &at, 2, &hour) || !ReadChar(text, &at, u':') ||
      !ReadDigits(text, &at, 2, &minute) || !ReadChar(text, &at, u':') ||
      !ReadDigits(text, &at, 2, &second) || at != text.size()) {
    return false;
  }
  // Up to here only the digits and separators were checked; a well-formed but impossible date such
  // as 2025-02-29 is left for the conversion to refuse.
  return LocalToUtc(CalendarTime(year, month, day, hour, minute, second), utc);
}

}  // namespace tovrin
