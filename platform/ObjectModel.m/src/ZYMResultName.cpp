// Result codes by name.
#include <cstdio>

#include "ZYMTypes.h"

namespace {

struct NamedResult {
  HRESULT code;
  const char* name;
};

constexpr NamedResult kNamedResults[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
};

}  // namespace

const char* ZYMResultName(HRESULT hr) noexcept {
  for (const NamedResult& named : kNamedResults) {
    if (named.code == hr) return named.name;
  }
  // Each thread writes into a ring of buffers of its own: no lock, nothing allocated, and the
  // texts of one statement's calls do not overwrite each other.
  constexpr int kTexts = 16;
  thread_local char texts[kTexts][sizeof "0x12345678"];
  thread_local int next = 0;
  char* text = texts[next];
  next = (next + 1) % kTexts;
  std::snprintf(text, sizeof texts[0], "0x%08X", static_cast<unsigned int>(hr));
  return text;
}
