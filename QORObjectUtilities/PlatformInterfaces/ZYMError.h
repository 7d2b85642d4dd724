// Platform errors. They travel as exceptions of type ZYMError::ThrowSmartPtr, a shared handle on the
// error, so that a catch block can inspect, flush or raise the same error again. The handle is a
// std::exception whose what() tells the error's class and message, so that
// catch (const std::exception&) and an error that nobody catches both show text.
#pragma once

#include <exception>
#include <memory>
#include <string>

// A platform error: a stable identifier, a message, and whether a catch block has handled it.
class ZYMError {
 public:
  // What is thrown: a shared handle on the error, so every catch block sees the same one.
  class ThrowSmartPtr : public std::exception {
   public:
    // Holds error, sharing it with every copy of the handle.
    explicit ThrowSmartPtr(std::shared_ptr<ZYMError> error) noexcept : error_(std::move(error)) {}
    // "<class>: <message>" of the error, such as "ZYMErrorNullVar: call through an empty
    // ZYMISpecObject_var handle"; valid while a copy of the handle lives.
    const char* what() const noexcept override;
    // The error; null only when the handle was built from a null pointer.
    ZYMError* operator->() const noexcept { return error_.get(); }
    // The error, as operator-> gives it.
    ZYMError* get() const noexcept { return error_.get(); }
    // The shared handle itself, to keep the error beyond the catch block.
    const std::shared_ptr<ZYMError>& shared() const noexcept { return error_; }

   private:
    std::shared_ptr<ZYMError> error_;
  };

  // id: a stable identifier such as "ZYMErrorNullVar"; message: text for people.
  ZYMError(std::string id, std::string message);
  virtual ~ZYMError();
  ZYMError(const ZYMError&) = delete;
  ZYMError& operator=(const ZYMError&) = delete;
  // The stable identifier, valid while the error lives.
  const char* GetId() const noexcept;
  // The text for people, valid while the error lives.
  const char* GetMessage() const noexcept;
  // The identifier and the message as one text, "<id>: <message>" (the id alone when there is no
  // message); valid while the error lives.
  const char* Description() const noexcept;
  // True once a catch block has handled the error (see Flush).
  bool IsFlushed() const noexcept;
  // Records that a catch block has handled the error (what Flush does).
  void MarkFlushed() noexcept;

 private:
  struct State;  // the platform's
  std::unique_ptr<State> state_;
};

// Raises a new platform error.
[[noreturn]] void ZYMThrowError(const char* id, const char* message);
// Raises the error of a call through an empty handle.
[[noreturn]] void ZYMThrowErrorNullVar(const char* interfaceName);

// Exception-handling context of the platform: turns a caught error into its ZYMError.
class ZYMXHContextCxx {
 public:
  // The error that caught carries. context and flags are the platform's (the library passes null
  // and 0).
  static ZYMError* CatchBlockProlog(ZYMXHContextCxx* context, int flags, ZYMError::ThrowSmartPtr& caught);
};

// Marks a caught error as handled; nothing is raised.
void Flush(ZYMError* error);

// Compatibility context of the geometric modeler, in force while the object lives.
class KEPTkCompatCtx {
 public:
  KEPTkCompatCtx();
  ~KEPTkCompatCtx() noexcept(false);
  KEPTkCompatCtx(const KEPTkCompatCtx&) = delete;
  KEPTkCompatCtx& operator=(const KEPTkCompatCtx&) = delete;
  // Raises the caught error again.
  [[noreturn]] static void Rethrow(ZYMError::ThrowSmartPtr& caught);
};
