// A stand-in for logind, so that the Linux power commands are tested for
// real without ever reaching this machine's own: a private message bus
// daemon that this process uses as its system bus (DBUS_SYSTEM_BUS_ADDRESS
// points at it for as long as the object lives, and at nothing afterwards),
// with the dbusmock logind template on it. Linux build only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/testing.h"

namespace tovrin::testing {

/// One method call that the stand-in received: its name and its 64-bit
/// unsigned arguments.
struct LogindCall {
  std::string method;
  std::vector<uint64_t> flags;
  friend bool operator==(const LogindCall&, const LogindCall&) = default;
};

class StandInLogind {
 public:
  /// Starts the bus and, with `with_logind`, the logind template on it.
  explicit StandInLogind(bool with_logind = true);
  ~StandInLogind();
  StandInLogind(const StandInLogind&) = delete;
  StandInLogind& operator=(const StandInLogind&) = delete;

  /// Empty when everything asked for runs; else what failed, with the
  /// daemons' own output.
  const std::string& failure() const { return failure_; }

  /// Adds a method of logind's manager taking `in_signature`, running
  /// Python `code` (empty: return nothing). False when the mock refused.
  bool AddManagerMethod(const std::string& name, const std::string& in_signature, const std::string& code = "");

  /// Returns the calls the stand-in received so far and forgets them.
  std::vector<LogindCall> TakeCalls();

 private:
  bool WaitForSocket();
  bool WaitForLogind();
  void Fail(const std::string& what);

  TempDir dir_;
  pid_t bus_ = -1;
  pid_t logind_ = -1;
  std::string failure_;
};

/// Points DBUS_SYSTEM_BUS_ADDRESS at a socket that does not exist, so that
/// no bus client of this process can reach the machine's system bus.
void PointSystemBusAtNothing();

}  // namespace tovrin::testing
