#include "service/service_main.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "base/local_time.h"
#include "base/paths.h"
#include "base/sync.h"
#include "commands/command_table.h"
#include "config/config_listing.h"
#include "config/configuration.h"
#include "config/configuration_snapshot.h"
#include "config/password_warning.h"
#include "config/report.h"
#include "exec/interpreter.h"
#include "exec/job_dispatch.h"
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
// Set by the control handler on a reload (auto reset), from the start on: a
// reload asked for before the main loop waits takes effect at its first
// wait. Guarded by the same lock; one before the start is dropped, as the
// file is about to be read anyway.
Event* reload_event = nullptr;
// A stop may come before the stop event exists (a signal in the first
// moments of the process): it is kept here and sets the event once the
// event is made, so that it takes effect at the first wait. Guarded by the
// same lock; forgotten when the event is closed, with the run it stopped.
bool stop_requested = false;
Lock& StopEventLock() {
  static Lock lock;
  return lock;
}

void PublishStopEvent(Event* event, Event* reload = nullptr) {
  StopEventLock().Enter();
  stop_event = event;
  reload_event = reload;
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
  std::unique_ptr<Event> reload;

  bool Create() {
    stop = std::make_unique<Event>(Event::Mode::kManualReset, false);
    if (!stop->valid()) return false;
    due_timer = std::make_unique<WakeTimer>();
    if (!due_timer->valid()) return false;
    reload = std::make_unique<Event>(Event::Mode::kAutoReset, false);
    return reload->valid();
  }

  void Close() {
    PublishStopEvent(nullptr);
    stop.reset();
    due_timer.reset();
    reload.reset();
  }
};

// The configuration the service runs: its selection's jobs and the one that
// the pool dispatches runs under. Only the service thread touches it.
ConfigurationSnapshot current;

// The current configuration's tables; none while there is none (memory was
// short when the file had been read).
const Configuration& CurrentTables() {
  static const Configuration kNone;
  return current ? current->tables : kNone;
}

void DispatchDueJobs(const DueList& due) {
  for (uint32_t i = 0; i < due.count; ++i) DispatchJobRun(due.jobs[i], due.moment);
}

void StartRunHistory() {
  if (RunsPath) OpenRunHistory(*RunsPath);
}

// The jobs with catchup last that had a time while the service was not
// running, from the history as the last run left it: read before this run
// writes to it. A stop ends the read: nothing is caught up then.
std::vector<MissedRun> RunsMissedWhileStopped(Waitable* stop) {
  if (!RunsPath) return {};
  // Only catchup last looks back: without it the history is not read, and
  // a long one does not hold up the start.
  const Configuration& config = CurrentTables();
  bool any_last = false;
  for (uint32_t i = 0; i < config.JobCount && !any_last; ++i) any_last = config.JobTable[i].catchup == CatchUp::kLast;
  if (!any_last) return {};
  const std::map<JobKey, FileTime> latest = LatestDueByJob(*RunsPath, stop);
  if (latest.empty()) return {};
  return MissedWhileStopped(CurrentTables(), CurrentUtc(), [&latest](const JobKey& key) {
    const auto found = latest.find(key);
    return found == latest.end() ? FileTime{0} : found->second;
  });
}

// Each runs once now, recorded as due at its latest missed time, so that the
// next start finds it done; as any due run, under its job's overlap policy.
void DispatchMissedRuns(const std::vector<MissedRun>& missed) {
  for (const MissedRun& run : missed) DispatchJobRun(run.job, run.due);
}

// Reads the file again, exactly as at start. A file that the reader said
// anything about is not taken: the service goes on with the configuration
// it has. Otherwise the new one is current from now on: the runs in
// progress end under the one they began with; a job that is the same job
// with the same times keeps its next due moment, every other job is
// scheduled from now, as at a start; the on-start task is not run again.
void ReloadConfiguration(ServiceObjects& objects, DueList& due) {
  const uint32_t errors_before = ErrorsReported();
  const bool read = ReadConfiguration(objects.stop.get());
  if (objects.stop->IsSignaled()) {
    FreeConfiguration();
    return;
  }
  ConfigurationSnapshot next;
  if (read && ErrorsReported() == errors_before) {
    LogPasswordWarning();
    next = TakeConfiguration();
  }
  if (next == nullptr) {
    FreeConfiguration();
    LogWriter({u"Configuration not reloaded: the service keeps the one it had."});
    return;
  }
  const std::vector<JobKey> none;
  ReloadSchedule(next->tables, KeptJobs(current ? current->job_keys : none, next->job_keys));
  current = std::move(next);
  UseConfiguration(current);
  LogWriter({u"Configuration reloaded."});
  SelectDueJobs(*objects.due_timer, due, true);
}

// The pause after the last due moment lets the last runs end, and their
// failure tasks run; a stop has no reason to wait it out.
void PauseBeforeTheEnd(ServiceObjects& objects) {
  using Clock = std::chrono::steady_clock;
  Waitable* waits[2] = {objects.stop.get(), ThePool.FailureEvent};
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kNoMoreJobsPauseMs);
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    if (WaitAny(waits, 2, static_cast<uint32_t>(left)) != 1) break;
    ThePool.Failures.DispatchQueued();
  }
  LogWriter({u"No more jobs."});
}

// Waits for due moments and dispatches until a stop or no job is left.
void RunMainLoop(ServiceObjects& objects, DueList& due) {
  // A due moment and a reload signalled together: the due jobs go first,
  // and the failure tasks of runs that ended after them.
  Waitable* waits[4] = {objects.stop.get(), objects.due_timer.get(), objects.reload.get(), ThePool.FailureEvent};
  for (;;) {
    const int signalled = WaitAny(waits, 4, kInfinite);
    if (signalled == 3) {
      ThePool.Failures.DispatchQueued();
      continue;
    }
    if (signalled == 2) {
      ReloadConfiguration(objects, due);
      if (objects.stop->IsSignaled()) return;
      if (due.count == 0) return PauseBeforeTheEnd(objects);
      continue;
    }
    if (signalled != 1) return;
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
    if (due.count == 0) return PauseBeforeTheEnd(objects);
  }
}

}  // namespace

void ServiceControlHandler(uint32_t control) {
  const bool stop = control == kControlStop || control == kControlShutdown;
  // A reload changes nothing that the service manager is told: a reload
  // during a stop must not say running.
  if (control != kControlParamChange) Report(stop ? kServiceStopPending : kServiceRunning);
  if (stop) {
    StopEventLock().Enter();
    stop_requested = true;
    if (stop_event != nullptr) stop_event->Set();
    StopEventLock().Leave();
  } else if (control == kControlParamChange) {
    StopEventLock().Enter();
    if (reload_event != nullptr) reload_event->Set();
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
  PublishStopEvent(objects.stop.get(), objects.reload.get());
  Report(kServiceRunning);

  OpenLog();
  LogWriter({u"Starting ", u"halvo", u"... "});
  // A configuration on a pipe may wait for its writer: a stop ends that.
  // A read that a stop cut short is no fault of the file.
  Text why;
  if (!ReadConfiguration(objects.stop.get(), &why) && !objects.stop->IsSignaled()) {
    ReportConfigurationNotOpened(ConfPath.value_or(Text()), why);
  }
  LogPasswordWarning();
  current = TakeConfiguration();
  UseConfiguration(current);
  SetCommandTable(CommandTable());
  const std::vector<MissedRun> missed = RunsMissedWhileStopped(objects.stop.get());
  StartRunHistory();
  StartIdleWorkers();
  LogWriter({u"Started."});
  const int32_t on_start = CurrentTables().SpecialTaskSlots[0];
  if (on_start >= 0) DispatchTask(static_cast<uint32_t>(on_start), OnStartRunOrigin(CurrentUtc()));
  DispatchMissedRuns(missed);

  DueList due;
  StartSchedule(CurrentTables());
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
    current.reset();
  } else {
    objects.Close();
    LeavePoolToProcess();
    // What a worker left running uses stays: its run holds the snapshot.
    current.reset();
  }
  if (IsLogOpen()) {
    LogWriter({u"Stopped."});
    CloseLog();
  }
  Report(kServiceStopped);
}

}  // namespace tovrin
