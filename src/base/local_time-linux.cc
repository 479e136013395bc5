#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "base/local_time.h"

namespace tovrin {
namespace {

// The C library reads the zone once: localtime_r never looks again, and
// tzset looks again only when TZ changed or, without TZ, at /etc/localtime.
// Conversions share this lock; re-reading the zone takes it alone, so that
// no conversion sees the zone half read. Never destroyed: a worker left
// running at the end of the process may still stamp a log entry.
std::shared_mutex& ZoneLock() {
  static auto* lock = new std::shared_mutex;
  return *lock;
}

// The file the zone comes from: TZ's file, or /etc/localtime without TZ;
// empty for UTC. When TZ gives the rules themselves (such as "CET-1CEST"),
// the file named so does not exist, and nothing changes it.
std::string ZoneFile() {
  const char* tz = getenv("TZ");
  if (tz == nullptr) return "/etc/localtime";
  if (*tz == ':') ++tz;
  if (*tz == 0) return std::string();  // UTC
  if (*tz == '/') return tz;
  const char* dir = getenv("TZDIR");
  return std::string(dir != nullptr && *dir != 0 ? dir : "/usr/share/zoneinfo") + "/" + tz;
}

// What tells one version of the zone's file from another.
struct ZoneFileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const ZoneFileIdentity& other) const {
    // Not by path: TZ names the same file in more than one spelling.
    return exists == other.exists && device == other.device &&
           inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

ZoneFileIdentity IdentityOf(const std::string& path) {
  ZoneFileIdentity id;
  struct stat st;
  if (!path.empty() && stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
  }
  return id;
}

// The same zone file under another name: one '/' more or less. TZ always
// names the zone this way or that, and a process started by a task
// inherits a TZ that names the same zone.
std::string Respelled(std::string tz) {
  const size_t start = !tz.empty() && tz[0] == ':' ? 1 : 0;
  const size_t twice = tz.find("//", start);
  if (twice != std::string::npos) return tz.erase(twice, 1);
  const size_t slash = tz.find('/', start);
  return slash != std::string::npos ? tz.insert(slash, "/") : tz.insert(start, "./");
}

// Reads the zone anew. With TZ set, tzset re-reads only a TZ that changed,
// so TZ naming a file that exists is spelled anew (a TZ that holds the
// rules is read anew by tzset whenever it changed); no conversion runs
// meanwhile.
void RereadZone(bool file_exists) {
  std::unique_lock<std::shared_mutex> hold(ZoneLock());
  const char* tz = getenv("TZ");
  if (tz != nullptr && file_exists) setenv("TZ", Respelled(tz).c_str(), 1);
  tzset();
}

// What the watches of the zone's folder have told. The counts only grow;
// a time stamp compares them without a system call.
std::atomic<int> zone_watches{0};
std::atomic<uint64_t> zone_folder_changes{1};
std::atomic<uint64_t> zone_changes_followed{0};

}  // namespace

FileTime CurrentUtc() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpoch + ts.tv_sec * kTicksPerSecond + ts.tv_nsec / 100;
}

bool UtcToLocal(FileTime utc, SystemTime* local) {
  FileTime since_epoch = utc - kUnixEpoch;
  time_t seconds = static_cast<time_t>(since_epoch / kTicksPerSecond);
  FileTime rest = since_epoch % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  tm parts;
  {
    std::shared_lock<std::shared_mutex> hold(ZoneLock());
    if (localtime_r(&seconds, &parts) == nullptr) return false;
  }
  local->year = static_cast<uint16_t>(parts.tm_year + 1900);
  local->month = static_cast<uint16_t>(parts.tm_mon + 1);
  local->day_of_week = static_cast<uint16_t>(parts.tm_wday);
  local->day = static_cast<uint16_t>(parts.tm_mday);
  local->hour = static_cast<uint16_t>(parts.tm_hour);
  local->minute = static_cast<uint16_t>(parts.tm_min);
  local->second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  local->milliseconds = static_cast<uint16_t>(rest / kTicksPerMs);
  return true;
}

SystemTime CurrentLocalTime() {
  // A look at the zone's file is a system call, which would cost more than
  // the rest of a log entry's time stamp; while a watch tells of changes in
  // its folder, only a change makes one. Two threads may both look after
  // one change: the second look finds nothing new.
  if (zone_watches.load() == 0) {
    FollowZoneChanges();
  } else {
    const uint64_t changes = zone_folder_changes.load();
    if (changes != zone_changes_followed.load(std::memory_order_relaxed)) {
      FollowZoneChanges();
      zone_changes_followed.store(changes, std::memory_order_relaxed);
    }
  }
  SystemTime local;
  UtcToLocal(CurrentUtc(), &local);
  return local;
}

bool FollowZoneChanges() {
  // The last look; never destroyed, like the lock above.
  struct LastLook {
    std::mutex lock;
    ZoneFileIdentity identity;
    bool looked = false;
  };
  static auto* last = new LastLook;
  ZoneFileIdentity now = IdentityOf(ZoneFile());
  const bool exists = now.exists;
  {
    std::lock_guard<std::mutex> hold(last->lock);
    if (!last->looked) {
      // The first look: the C library reads the zone on its first use.
      last->looked = true;
      last->identity = std::move(now);
      return false;
    }
    if (now == last->identity) return false;
    last->identity = std::move(now);
  }
  RereadZone(exists);
  return true;
}

void ZoneWatchBegins() {
  // What changed before the watch began is looked for once (the count
  // first, so that a stamp that sees the watch also sees the change).
  zone_folder_changes.fetch_add(1);
  zone_watches.fetch_add(1);
}

void ZoneWatchEnds() { zone_watches.fetch_sub(1); }

void ZoneFolderChanged() { zone_folder_changes.fetch_add(1); }

std::string ZoneFolder() {
  const std::string file = ZoneFile();
  const size_t slash = file.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : file.substr(0, slash);
}

}  // namespace tovrin
