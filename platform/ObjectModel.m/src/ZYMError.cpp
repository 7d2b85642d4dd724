// Platform errors and the exception-handling helpers of the runtime.
#include "ZYMError.h"

#include <atomic>
#include <string>

#include "ZYMLists.h"

// Builds platform errors and throws them held by shared pointers; the specialised throwers compose
// a message and go through ZYMThrowError, which replaces null texts. The description reads the
// members, since the parameters are already moved from: "A" with "b" gives "A: b", an empty
// message just "A".
ZYMError::ZYMError(std::string id, std::string message)
    : id_(std::move(id)), message_(std::move(message)), description_(message_.empty() ? id_ : id_ + ": " + message_) {}
ZYMError::~ZYMError() = default;

void ZYMThrowError(const char* id, const char* message) {
  throw ZYMError::ThrowSmartPtr(std::make_shared<ZYMError>(id ? id : "ZYMError", message ? message : ""));
}

void ZYMThrowErrorNullVar(const char* interfaceName) {
  ZYMThrowError("ZYMErrorNullVar",
                (std::string("call through an empty ") + (interfaceName ? interfaceName : "") + "_var handle").c_str());
}

void ZYMThrowErrorBadPosition(int position, int size) {
  ZYMThrowError(
      "ZYMErrorBadPosition",
      ("position " + std::to_string(position) + " outside a list of " + std::to_string(size) + " elements").c_str());
}

// The returned pointer is borrowed from caught, which must outlive its use.
ZYMError* ZYMXHContextCxx::CatchBlockProlog(ZYMXHContextCxx*, int, ZYMError::ThrowSmartPtr& caught) {
  return caught.get();
}

void Flush(ZYMError* error) {
  if (error) error->MarkFlushed();
}
