// Task frames. While a chapter function runs, each scene command appends a
// GameTask to the open GameStack; the frame then plays its tasks one after
// the other (sequential) or all at once (parallel), each task reporting
// when it is done through its TaskDone, exactly once.
//
// A sequential frame is a trampoline: a task that completes inside its own
// invocation only marks the frame to go on, and the loop that invoked it
// invokes the next one. A run of instant tasks therefore plays in one call
// without the native stack growing, in the order the plain recursion would
// play it (every task reports completion as its last act).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mc {

class GameStack;

// The completion of one task. Copies share it; the first call completes the
// task, any later one is ignored with a log line.
class TaskDone {
 public:
  TaskDone() = default;
  TaskDone(std::shared_ptr<GameStack> stack, std::size_t index) : stack_(std::move(stack)), index_(index) {}
  void operator()() const;
  // The frame that owns the task (none for an empty completion).
  GameStack* stack() const { return stack_.get(); }

 private:
  std::shared_ptr<GameStack> stack_;
  std::size_t index_ = 0;
};

struct GameTask {
  // Acts, and calls its completion when done (at once or later).
  std::function<void(const TaskDone&)> action;
  const char* name = "";  // the command that made it, for log lines
  bool completed = false;
};

class GameStack : public std::enable_shared_from_this<GameStack> {
 public:
  explicit GameStack(bool parallel) : parallel(parallel) {}
  ~GameStack() { waiting_ -= stack.size(); }
  GameStack(const GameStack&) = delete;
  GameStack& operator=(const GameStack&) = delete;
  // Tasks held by every frame alive.
  static std::size_t Waiting() { return waiting_; }

  const bool parallel;
  std::vector<GameTask> stack;
  int currentTask = -1;
  // Groups above this frame (0 for a chapter function's own frame).
  int depth = 0;
  // The script call that filled this frame, or a group played in it,
  // failed with a script error.
  bool failed = false;

  void Add(std::function<void(const TaskDone&)> action, const char* name = "");
  // Starts playing: a parallel frame invokes every task in list order.
  void Run();
  // One more task has completed: a sequential frame invokes the next.
  void Next();
  bool Running() const { return currentTask < static_cast<int>(stack.size()); }
  // Called by TaskDone.
  void Complete(std::size_t index);

 private:
  void Invoke(std::size_t index);
  static inline std::size_t waiting_ = 0;
  bool driving_ = false;  // a sequential loop is invoking tasks
  bool pending_ = false;  // the task it invoked has already completed
};

}  // namespace mc
