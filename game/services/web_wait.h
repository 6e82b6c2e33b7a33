// Waits of the service routines.
//
// GCC 12 destroys the by-value arguments of a call made inside a co_await
// expression twice (a shared_ptr captured by a lambda then loses a count and
// its object dies early). So every wait is built as a named awaiter first
// and then awaited: `auto reply = ReplyOf(req); co_await reply;`.
#pragma once
#include <memory>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/device/platform.h"

namespace mc {

// Resumes on the first frame on which the request has its reply.
inline WaitAwaiter ReplyOf(std::shared_ptr<WebRequest> req) {
  return Until([req = std::move(req)] { return req->done; });
}

// Resumes on the first frame after the scene operation is done.
inline WaitAwaiter DoneOf(std::shared_ptr<AsyncOperation> op) {
  return Until([op = std::move(op)] { return op->isDone; });
}

}  // namespace mc
