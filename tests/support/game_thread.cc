#include "support/game_thread.h"

#include <chrono>

#include "pluginsdk/sim/game_control.h"

namespace test_support {

GameThread::GameThread(sim::Game& game) {
  thread_ = std::thread([this, &game] {
    id_ = std::this_thread::get_id();
    started_.set_value();
    while (!stop_) {
      sim::run_tick(game);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  started_.get_future().wait();
}

GameThread::~GameThread() {
  stop_ = true;
  thread_.join();
}

}  // namespace test_support
