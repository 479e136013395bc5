#include "service/service_main.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "commands/command_table.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "config/password_warning.h"
#include "exec/interpreter.h"
#include "exec/run_output.h"
#include "exec/worker_pool.h"
#include "history/run_history.h"
#include "history/run_history_reader.h"
#include "log/log.h"
#include "log/log_report.h"
#include "sched/due_jobs.h"
#include "sched/start_catch_up.h"
#include "sched/wake_timer.h"
#include "service/service_host.h"

namespace tovrin {
namespace {

// Shared by the service thread and the control handler's thread; a later
// report replaces an earlier one.
std::atomic<uint32_t> current_state{kServiceStartPending};

// Set by the control handler on stop or shutdown; never reset while it lives.
// The lock keeps the handler's thread from setting it while the service
// thread closes it.
Event* stop_event = nullptr;
// A stop may come before the stop event exists (a signal in the first
// moments of the process): it is kept here and sets the event once the
// event is made, so that it takes effect at the first wait. Guarded by the
// same lock; forgotten when the event is closed, with the run it stopped.
bool stop_requested = false;
Lock& StopEventLock() {
  static Lock lock;
  return lock;
}

void PublishStopEvent(Event* event) {
  StopEventLock().Enter();
  stop_event = event;
  if (event == nullptr) {
    stop_requested = false;
  } else if (stop_requested) {
    event->Set();
  }
  StopEventLock().Leave();
}

constexpr uint32_t kNoMoreJobsPauseMs = 19'000;
constexpr uint32_t kWorkerStopTimeoutMs = 5'000;

void Report(uint32_t state) {
  current_state.store(state);
  ReportServiceStatus(state);
}

// The objects of the service thread's wait, made in this order; the pool
// makes its own.
struct ServiceObjects {
  std::unique_ptr<Event> stop;
  std::unique_ptr<WakeTimer> due_timer;

  bool Create() {
    stop = std::make_unique<Event>(Event::Mode::kManualReset, false);
    if (!stop->valid()) return false;
    due_timer = std::make_unique<WakeTimer>();
    return due_timer->valid();
  }

  void Close() {
    PublishStopEvent(nullptr);
    stop.reset();
    due_timer.reset();
  }
};

// A job's run, as the history and every verb number it: from 1.
RunOrigin JobOrigin(uint32_t index, FileTime due) {
  RunOrigin origin = JobRunOrigin(index + 1, due, TheConfiguration.JobTable[index].name);
  origin.output_limit = TheConfiguration.JobTable[index].output_limit;
  return origin;
}

void DispatchDueJobs(const DueList& due) {
  for (uint32_t i = 0; i < due.count; ++i) {
    DispatchTask(static_cast<uint32_t>(TheConfiguration.JobTable[due.jobs[i]].task),
                 JobOrigin(due.jobs[i], due.moment));
  }
}

// The history knows each job by its task and its times as read.
void StartRunHistory() {
  if (!RunsPath) return;
  std::vector<std::string> schedules;
  schedules.reserve(TheConfiguration.JobCount);
  for (uint32_t i = 0; i < TheConfiguration.JobCount; ++i) {
    schedules.push_back(Utf16ToUtf8(JobScheduleText(TheConfiguration.JobTable[i])));
  }
  OpenRunHistory(*RunsPath, std::move(schedules));
}

// The jobs with catchup last that had a time while the service was not
// running, from the history as the last run left it: read before this run
// writes to it. A stop ends the read: nothing is caught up then.
std::vector<MissedRun> RunsMissedWhileStopped(Waitable* stop) {
  if (!RunsPath) return {};
  const std::map<JobKey, FileTime> latest = LatestDueByJob(*RunsPath, stop);
  if (latest.empty()) return {};
  return MissedWhileStopped(TheConfiguration, CurrentUtc(), [&latest](const JobKey& key) {
    const auto found = latest.find(key);
    return found == latest.end() ? FileTime{0} : found->second;
  });
}

// Each runs once now, recorded as due at its latest missed time, so that the
// next start finds it done.
void DispatchMissedRuns(const std::vector<MissedRun>& missed) {
  for (const MissedRun& run : missed) {
    DispatchTask(static_cast<uint32_t>(TheConfiguration.JobTable[run.job].task), JobOrigin(run.job, run.due));
  }
}

// Waits for due moments and dispatches until a stop or no job is left.
void RunMainLoop(ServiceObjects& objects, DueList& due) {
  Waitable* pair[2] = {objects.stop.get(), objects.due_timer.get()};
  for (;;) {
    if (WaitAny(pair, 2, kInfinite) != 1) return;
    if (CurrentUtc() < NextDueTime) {
      // Signalled before the due moment: arm again for the same moment.
      SelectDueJobs(*objects.due_timer, due, false);
      continue;
    }
    // After a sleep or a jump of the clock the catch-up policies may change
    // what is due now: possibly nothing, or nothing ever again.
    if (CatchUpAfterLateTimer(*objects.due_timer, due)) {
      DispatchDueJobs(due);
      SelectDueJobs(*objects.due_timer, due, true);
    }
    if (due.count == 0) {
      // The pause lets the last tasks run; a stop has no reason to wait it out.
      objects.stop->Wait(kNoMoreJobsPauseMs);
      LogWriter({u"No more jobs."});
      return;
    }
  }
}

}  // namespace

void ServiceControlHandler(uint32_t control) {
  const bool stop = control == kControlStop || control == kControlShutdown;
  Report(stop ? kServiceStopPending : kServiceRunning);
  if (stop) {
    StopEventLock().Enter();
    stop_requested = true;
    if (stop_event != nullptr) stop_event->Set();
    StopEventLock().Leave();
  }
}

void ServiceMain() {
  current_state.store(kServiceStartPending);
  ServiceObjects objects;
  const bool registered = RegisterServiceControlHandler();
  if (!registered || !objects.Create() || !OpenPool(objects.stop.get())) {
    ReportServiceStartFailed(registered ? "create its events and timer" : "register its control handler");
    Report(kServiceStopped);
    objects.Close();
    return;
  }
  PublishStopEvent(objects.stop.get());
  Report(kServiceRunning);

  OpenLog();
  LogWriter({u"Starting ", u"halvo", u"... "});
  // A configuration on a pipe may wait for its writer: a stop ends that.
  // A read that a stop cut short is no fault of the file.
  if (!ReadConfiguration(objects.stop.get()) && !objects.stop->IsSignaled()) {
    ReportConfigurationNotOpened(ConfPath.value_or(Text()));
  }
  LogPasswordWarning();
  SetCommandTable(CommandTable());
  const std::vector<MissedRun> missed = RunsMissedWhileStopped(objects.stop.get());
  StartRunHistory();
  StartIdleWorkers();
  LogWriter({u"Started."});
  const int32_t on_start = TheConfiguration.SpecialTaskSlots[0];
  if (on_start >= 0) DispatchTask(static_cast<uint32_t>(on_start), OnStartRunOrigin(CurrentUtc()));
  DispatchMissedRuns(missed);

  DueList due;
  StartSchedule();
  SelectDueJobs(*objects.due_timer, due, true);
  if (due.count == 0) {
    LogWriter({u"No more jobs."});
  } else {
    RunMainLoop(objects, due);
  }

  ThePool.StopEvent = nullptr;  // no dispatch follows; the event is closed below
  Report(kServiceStopPending);
  LogWriter({u"Stopping ", u"halvo", u"... "});
  // A worker that could not be ended may still read its task and poll the
  // pool's events, or may have died holding the heap's lock: the
  // configuration and the pool's objects then go with the process.
  const bool all_stopped = StopAllWorkers(kWorkerStopTimeoutMs);
  // Programs that outlive their runs, and the service, go on printing into
  // their runs' pipes: a drainer reads them from now on.
  HandOverRunOutputs();
  if (all_stopped) {
    CloseRunHistory();
    objects.Close();
    ClosePool();
    FreeConfiguration();
  } else {
    objects.Close();
    LeavePoolToProcess();
  }
  if (IsLogOpen()) {
    LogWriter({u"Stopped."});
    CloseLog();
  }
  Report(kServiceStopped);
}

}  // namespace tovrin
