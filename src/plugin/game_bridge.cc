// The game-thread bridge. Each job is shared by its posted task and the handles of the requests that
// wait for it; its state lives under the stop signal's lock. Whichever side moves first decides: the
// game thread starts a waiting job, or the last request to give up withdraws it.
#include "plugin/game_bridge.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "plugin/document_writer.h"

namespace plugin {

namespace {

http::Response failed_inside_game() {
  return http::error_response(500, "The plugin failed inside the game.");
}

// What the gate answers for a throw, for the failures the bridge meets outside the gate.
http::Response plugin_failed() { return http::error_response(500, "The plugin failed."); }

http::SharedResponse shared(http::Response response) {
  return http::SharedResponse{response.status, std::make_shared<const std::string>(std::move(response.body))};
}

enum class JobState { waiting, started, finished, withdrawn };

}  // namespace

struct PostedJob {
  explicit PostedJob(std::shared_ptr<StopSignal> stop_signal) : stop(std::move(stop_signal)) {}

  const std::shared_ptr<StopSignal> stop;  // its mutex guards the fields so marked
  // Worker thread only: the game part until the job is posted (a shared job waits for the server's
  // begin), and the document it reads (0 for a job posted at once).
  GamePart part;
  bool posted = false;
  std::uint64_t document = 0;
  // Guarded by the stop signal's mutex.
  JobState state GUARDED_BY(stop->mutex) = JobState::waiting;
  WorkerPart worker_part GUARDED_BY(stop->mutex);      // set when finished
  std::function<void()> wake GUARDED_BY(stop->mutex);  // wakes the server's worker once finished
  std::size_t readers GUARDED_BY(stop->mutex) = 1;     // requests still waiting for this job
  // The answer, made once: by the document writer before the job is marked finished, or else by
  // the first request that asks after the finish (worker thread only from then on).
  std::optional<http::SharedResponse> answer;
};

namespace {

// Marks the job finished and wakes the worker. `worker_part` is what the worker still has to run;
// empty when the answer is made.
void finish(PostedJob& job, WorkerPart worker_part) {
  std::function<void()> wake;
  {
    http::MutexLock hold(job.stop->mutex);
    job.worker_part = std::move(worker_part);
    job.state = JobState::finished;
    wake = job.wake;
  }
  if (wake) wake();
}

// On the document writer's thread: the answer from the worker part, unless nobody waits for it any
// more. A throw is answered as the gate answers one.
void write_answer(PostedJob& job, WorkerPart worker_part) {
  {
    http::MutexLock hold(job.stop->mutex);
    if (job.stop->stopped || job.readers == 0) return;
  }
  try {
    job.answer = shared(worker_part());
  } catch (...) {
    job.answer = shared(plugin_failed());
  }
  worker_part = nullptr;  // what the game part copied out goes as soon as the text is written
  finish(job, nullptr);
}

// Puts the job's game part on the game thread's queue, unless the plugin has stopped or every
// request for it gave up before it could be posted. The worker part of a document goes to `writer`
// when there is one. Worker thread only.
void post_task(GameWrapper& game, const std::shared_ptr<PostedJob>& job,
               const std::shared_ptr<DocumentWriter>& writer) {
  if (job->posted) return;
  {
    http::MutexLock hold(job->stop->mutex);
    if (job->stop->stopped && job->state == JobState::waiting) job->state = JobState::withdrawn;
    if (job->state != JobState::waiting) return;
  }
  job->posted = true;
  std::shared_ptr<DocumentWriter> document_writer = job->document != 0 ? writer : nullptr;
  game.Execute([job, document_writer, part = std::move(job->part)](GameWrapper* game_thread_game) {
    {
      http::MutexLock hold(job->stop->mutex);
      if (job->stop->stopped) job->state = JobState::withdrawn;
      if (job->state != JobState::waiting) return;  // withdrawn: its requests were answered 503
      job->state = JobState::started;
    }
    WorkerPart worker_part;
    // One of the two catch-alls: nothing a job throws, of any type, may reach the game thread.
    try {
      if (part) worker_part = part(game_thread_game);
    } catch (...) {
      worker_part = nullptr;
    }
    if (!worker_part) worker_part = [] { return failed_inside_game(); };
    if (document_writer) {
      // A document's text is written on the writer's thread; the job stays started until it is.
      std::function<void()> write = [job, part = std::move(worker_part)]() mutable {
        write_answer(*job, std::move(part));
      };
      if (document_writer->submit(write)) return;
      // The writer stops only once the server has: should anyone still wait, it is told of a failure.
      worker_part = plugin_failed;
    }
    finish(*job, std::move(worker_part));
  });
}

// One request's hold on a job: what the server sees as pending work.
class JobHandle final : public http::Pending {
 public:
  JobHandle(std::shared_ptr<GameWrapper> game, std::shared_ptr<DocumentWriter> writer,
            std::shared_ptr<PostedJob> job, std::int64_t limit_ms)
      : game_(std::move(game)), writer_(std::move(writer)), job_(std::move(job)), limit_ms_(limit_ms) {}

  ~JobHandle() override {
    if (!done_) JobHandle::abandon();
  }
  JobHandle(const JobHandle&) = delete;
  JobHandle& operator=(const JobHandle&) = delete;

  std::int64_t time_limit_ms() const override { return limit_ms_; }

  void notify_when_done(std::function<void()> wake) override {
    http::MutexLock hold(job_->stop->mutex);
    job_->wake = std::move(wake);
  }

  std::optional<http::SharedResponse> result() override {
    WorkerPart worker_part;
    {
      http::MutexLock hold(job_->stop->mutex);
      if (job_->state != JobState::finished) return std::nullopt;
      // Finished: the game thread no longer touches the job, and only the worker reads on. What the
      // game part copied out is freed as soon as the answer is made from it.
      if (!job_->answer) {
        worker_part = std::move(job_->worker_part);
        job_->worker_part = nullptr;
      }
    }
    if (!job_->answer) job_->answer = shared(worker_part());
    leave();
    return job_->answer;
  }

  std::optional<http::SharedResponse> give_up() override {
    {
      http::MutexLock hold(job_->stop->mutex);
      if (job_->state == JobState::started) return std::nullopt;
      if (job_->state != JobState::finished) {
        if (--job_->readers == 0) job_->state = JobState::withdrawn;
        done_ = true;
        return shared(http::error_response(503, "The game didn't answer."));
      }
    }
    return result();
  }

  void abandon() override {
    if (done_) return;
    http::MutexLock hold(job_->stop->mutex);
    done_ = true;
    if (--job_->readers == 0 && job_->state == JobState::waiting) job_->state = JobState::withdrawn;
  }

  std::uint64_t document() const override { return job_->document; }

  // Begins the document, not this request: this handle may have given up meanwhile (the server
  // begins a request and gives up on it in one pass) while others that share the job still wait.
  // A job nobody waits for any more was withdrawn, and is not posted. The server calls this outside
  // the gate, so a failure to post finishes the job with the gate's 500 instead of throwing.
  void begin() override {
    try {
      post_task(*game_, job_, writer_);
    } catch (...) {
      std::function<void()> wake;
      {
        http::MutexLock hold(job_->stop->mutex);
        if (job_->state != JobState::waiting) return;
        job_->worker_part = plugin_failed;
        job_->state = JobState::finished;
        wake = job_->wake;
      }
      if (wake) wake();
    }
  }

 private:
  void leave() {
    http::MutexLock hold(job_->stop->mutex);
    if (!done_) --job_->readers;
    done_ = true;
  }

  std::shared_ptr<GameWrapper> game_;
  std::shared_ptr<DocumentWriter> writer_;
  std::shared_ptr<PostedJob> job_;
  std::int64_t limit_ms_;
  bool done_ = false;  // answered or abandoned: no longer counted among the readers
};

}  // namespace

GameBridge::GameBridge(std::shared_ptr<GameWrapper> game, std::shared_ptr<StopSignal> stop,
                       std::chrono::milliseconds time_limit)
    : game_(std::move(game)), stop_(std::move(stop)), time_limit_(time_limit) {
  try {
    writer_ = std::make_shared<DocumentWriter>();
  } catch (const std::system_error&) {
    // No thread to spare: the server's worker writes documents, as it does every other answer.
  }
}

GameBridge::~GameBridge() {
  // Joined here, on the owner's thread: a game-thread task may hold the writer's last share.
  if (writer_) writer_->stop();
}

std::shared_ptr<http::Pending> GameBridge::post_job(GamePart part, std::uint64_t document) {
  auto job = std::make_shared<PostedJob>(stop_);
  job->part = std::move(part);
  job->document = document;
  auto handle = std::make_shared<JobHandle>(game_, writer_, job, time_limit_.count());
  if (document == 0) post_task(*game_, job, writer_);
  joinable_ = job;
  return handle;
}

std::shared_ptr<http::Pending> GameBridge::post(GamePart part) {
  std::shared_ptr<http::Pending> handle = post_job(std::move(part), 0);
  joinable_.reset();  // a later shared job must not be read before this one has run
  return handle;
}

std::shared_ptr<http::Pending> GameBridge::post_shared(GamePart part) {
  if (const std::shared_ptr<PostedJob> job = joinable_.lock()) {
    http::MutexLock hold(job->stop->mutex);
    if (job->state == JobState::waiting && !job->stop->stopped) {
      ++job->readers;
      return std::make_shared<JobHandle>(game_, writer_, job, time_limit_.count());
    }
  }
  return post_job(std::move(part), ++documents_);
}

}  // namespace plugin
