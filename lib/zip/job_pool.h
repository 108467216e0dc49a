// A few threads that run the jobs given to them, oldest first, for the
// writer's deflation of large entries (parallel_deflate.h). A job must not
// throw (it keeps its own error). The threads start with the pool and end
// with it: the jobs not yet started are dropped, those running finish.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kelmo::zip {

class JobPool {
 public:
  explicit JobPool(std::size_t threads);
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  void Run(std::function<void()> job);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kelmo::zip
