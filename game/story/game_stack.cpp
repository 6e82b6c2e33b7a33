// Task frames and the trampoline that plays instant tasks without nesting.
#include "game/story/game_stack.h"

#include "engine/core/log.h"

namespace mc {

void TaskDone::operator()() const {
  if (!stack_) return;
  stack_->Complete(index_);
}

void GameStack::Add(std::function<void(const TaskDone&)> action, const char* name) {
  GameTask t;
  t.action = std::move(action);
  t.name = name;
  stack.push_back(std::move(t));
  ++waiting_;
}

void GameStack::Complete(std::size_t index) {
  if (index >= stack.size()) return;
  GameTask& t = stack[index];
  if (t.completed) {
    Log::Warn(std::string("Story: the task of ") + (*t.name ? t.name : "a command") +
              " reported completion twice; the second time is ignored");
    return;
  }
  t.completed = true;
  Next();
}

void GameStack::Invoke(std::size_t index) {
  // The action leaves the list before it runs: it runs once, and a task
  // appended meanwhile cannot move it away under its own feet.
  auto action = std::move(stack[index].action);
  stack[index].action = nullptr;
  if (action) action(TaskDone(shared_from_this(), index));
}

void GameStack::Run() {
  Next();
  if (!parallel) return;
  const std::size_t n = stack.size();
  for (std::size_t i = 0; i < n; ++i) Invoke(i);
}

void GameStack::Next() {
  ++currentTask;
  if (parallel || !Running()) return;
  if (driving_) {
    pending_ = true;
    return;
  }
  auto keep = shared_from_this();
  driving_ = true;
  do {
    pending_ = false;
    Invoke(static_cast<std::size_t>(currentTask));
  } while (pending_ && Running());
  driving_ = false;
}

}  // namespace mc
