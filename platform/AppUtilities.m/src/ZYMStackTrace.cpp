// Stack traces. GetTrace captures the return addresses of the calling stack with backtrace();
// frame 0 is GetTrace itself, frame 1 the function that called it, and so on outwards.
//
// The text of a frame is
//   <function>+0x<offset> (<module>)       when the module exports a symbol for the address
//   ?? (<module>+0x<offset>)               when only the module is known
//   ?? (0x<address>)                       otherwise
// with the function name demangled. Functions of an executable are named only when it exports
// its symbols (linked with -rdynamic); those of shared libraries always are.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "QOREmbeddedFaults.h"
#include "ZYMRuntimeServices.h"

namespace {

std::string Hex(std::uintptr_t value) {
  char text[2 + 2 * sizeof value + 1];
  std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(value));
  return text;
}

std::string DemangledName(const char* symbol) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                              &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(symbol);
}

// address is a return address, except in the innermost frame; lookupAddress lies inside the
// calling instruction, so that a call that ends a function is not credited to the next one.
std::string DescribeFrame(void* address, bool isReturnAddress) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  const auto* lookupAddress = reinterpret_cast<const void*>(isReturnAddress ? value - 1 : value);
  Dl_info info{};
  if (::dladdr(lookupAddress, &info) == 0 || !info.dli_fname) return "?? (" + Hex(value) + ")";
  const std::string module = info.dli_fname;
  if (info.dli_sname && info.dli_saddr) {
    const auto start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    return DemangledName(info.dli_sname) + "+" + Hex(value - start) + " (" + module + ")";
  }
  const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  return "?? (" + module + "+" + Hex(value - base) + ")";
}

}  // namespace

// The frames' addresses, frame 0 first.
struct ZYMBasicStackTrace::Frames {
  static constexpr int kMaxFrames = 64;  // the most frames a trace keeps
  void* addresses[kMaxFrames] = {};
  int depth = 0;  // the entries of addresses in use
};

ZYMBasicStackTrace::ZYMBasicStackTrace() : frames_(nullptr) {}
ZYMBasicStackTrace::~ZYMBasicStackTrace() { delete frames_; }

int ZYMBasicStackTrace::GetDepth() const noexcept { return frames_ ? frames_->depth : 0; }

void ZYMBasicStackTrace::Read(int index, char* buffer, int size) const {
  qor::embedded::FaultPoint(false);
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (index < 0 || index >= GetDepth()) return;
  const std::string text = DescribeFrame(frames_->addresses[index], index > 0);
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  // Cut at a character boundary, so that a truncated text stays valid UTF-8.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Not inlined, so that frame 0 is always GetTrace's own.
[[gnu::noinline]] void ZYMStackTrace::GetTrace() {
  qor::embedded::FaultPoint(false);
  if (!frames_) frames_ = new Frames;
  void** const addresses = frames_->addresses;
  int depth = std::max(0, ::backtrace(addresses, Frames::kMaxFrames));
  // A sanitizer's backtrace() adds frames of its own before GetTrace's. GetTrace's frame is the one
  // just before the return address into its caller: start the trace there.
  void* const intoCaller = __builtin_return_address(0);
  for (int i = 2; i < depth; ++i) {
    if (addresses[i] != intoCaller) continue;
    const int foreign = i - 1;
    std::memmove(addresses, addresses + foreign, sizeof(void*) * static_cast<std::size_t>(depth - foreign));
    depth -= foreign;
    break;
  }
  frames_->depth = depth;
}
