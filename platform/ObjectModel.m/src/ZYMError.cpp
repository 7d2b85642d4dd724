// Platform errors and the exception-handling helpers of the runtime.
#include "ZYMError.h"

#include <atomic>
#include <memory>
#include <string>

#include "ZYMLists.h"

// Builds platform errors, throws them inside a shared handle, and lets a catch block take out the
// error and mark it flushed. The specialised throwers format their text and pass it to
// ZYMThrowError, which makes the error and throws it. The texts are fixed at construction; only
// the flushed flag changes later.
struct ZYMError::State {
  std::string id;
  std::string message;
  std::string description;
  bool flushed = false;
};

ZYMError::ZYMError(std::string id, std::string message) : state_(std::make_unique<State>()) {
  // Must come before the moves below, which empty id and message. "A" with "b" gives "A: b"; an
  // empty message gives just "A".
  state_->description = message.empty() ? id : id + ": " + message;
  state_->id = std::move(id);
  state_->message = std::move(message);
}
ZYMError::~ZYMError() = default;

const char* ZYMError::GetId() const noexcept { return state_->id.c_str(); }
const char* ZYMError::GetMessage() const noexcept { return state_->message.c_str(); }
const char* ZYMError::Description() const noexcept { return state_->description.c_str(); }
bool ZYMError::IsFlushed() const noexcept { return state_->flushed; }
void ZYMError::MarkFlushed() noexcept { state_->flushed = true; }

const char* ZYMError::ThrowSmartPtr::what() const noexcept {
  return error_ ? error_->Description() : "ZYMError: no error";
}

void ZYMThrowError(const char* id, const char* message) {
  // Null arguments are replaced here because a std::string must not be built from a null pointer.
  throw ZYMError::ThrowSmartPtr(std::make_shared<ZYMError>(id ? id : "ZYMError", message ? message : ""));
}

void ZYMThrowErrorNullVar(const char* interfaceName) {
  // The temporary text outlives the call, and the error keeps its own copy.
  ZYMThrowError("ZYMErrorNullVar",
                (std::string("call through an empty ") + (interfaceName ? interfaceName : "") + "_var handle").c_str());
}

void ZYMThrowErrorBadPosition(int position, int size) {
  ZYMThrowError(
      "ZYMErrorBadPosition",
      ("position " + std::to_string(position) + " outside a list of " + std::to_string(size) + " elements").c_str());
}

// The pointer is borrowed: the error stays owned by the handle.
ZYMError* ZYMXHContextCxx::CatchBlockProlog(ZYMXHContextCxx*, int, ZYMError::ThrowSmartPtr& caught) {
  return caught.get();
}

// Only sets the flag, freeing nothing; null is ignored.
void Flush(ZYMError* error) {
  if (error) error->MarkFlushed();
}
