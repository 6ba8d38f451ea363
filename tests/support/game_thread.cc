#include "support/game_thread.h"

#include <utility>

#include "pluginsdk/sim/game_control.h"
#include "support/eventually.h"

namespace test_support {

GameThread::GameThread(sim::Game& game, Ticking ticking) : game_(game) {
  std::promise<std::thread::id> started;
  std::future<std::thread::id> id = started.get_future();
  thread_ = std::thread([this, ticking, started = std::move(started)]() mutable {
    started.set_value(std::this_thread::get_id());
    run(ticking);
  });
  id_ = id.get();
}

GameThread::~GameThread() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  asked_.notify_all();
  thread_.join();
}

void GameThread::run(Ticking ticking) {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    if (ticking == Ticking::every_millisecond) {
      // As the host does: a tick, then a millisecond of rest (or the stop).
      if (asked_.wait_for(hold, std::chrono::milliseconds(1), [this] { return stop_; })) return;
      hold.unlock();
      sim::run_tick(game_);
      hold.lock();
      continue;
    }
    asked_.wait(hold, [this] { return stop_ || !ticks_.empty(); });
    if (ticks_.empty()) return;  // stopped, and no tick is owed
    std::promise<std::size_t> done = std::move(ticks_.front());
    ticks_.pop_front();
    hold.unlock();
    done.set_value(sim::run_tick(game_));
    hold.lock();
  }
}

std::future<std::size_t> GameThread::start_tick() {
  std::future<std::size_t> done;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ticks_.emplace_back();
    done = ticks_.back().get_future();
  }
  asked_.notify_all();
  return done;
}

std::size_t GameThread::tick() { return start_tick().get(); }

bool GameThread::wait_until_queued(std::size_t count, std::chrono::milliseconds patience) const {
  return eventually([&] { return sim::queued_task_count(game_) >= count; }, patience);
}

}  // namespace test_support
