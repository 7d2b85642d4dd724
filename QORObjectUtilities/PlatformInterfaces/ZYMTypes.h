// Basic value types of the platform: result codes, interface identifiers, type codes.
#pragma once

#include <cstdint>
#include <cstring>

using HRESULT = std::int32_t;  // a result code: negative for failure
using ULONG = std::uint32_t;   // a reference count

// Result codes. Success codes are zero or positive, failure codes negative.
inline constexpr HRESULT S_OK = 0;                                          // done
inline constexpr HRESULT S_FALSE = 1;                                       // done, nothing had to change
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);      // operation not offered
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);  // interface not offered
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);         // the operation failed
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);   // call out of place
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);  // no memory
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);   // bad or missing argument

inline constexpr bool ZYMSucceeded(HRESULT hr) noexcept { return hr >= 0; }  // true for a success code (0 or positive)
inline constexpr bool ZYMFailed(HRESULT hr) noexcept { return hr < 0; }      // true for a failure code (negative)

// The name of a result code for people: "S_OK", "S_FALSE", "E_INVALIDARG", "E_FAIL", "E_NOTIMPL",
// "E_NOINTERFACE", "E_UNEXPECTED", "E_OUTOFMEMORY", or the code in hexadecimal ("0x80070005") for
// any other. Safe from any thread. A name is valid for the process; a hexadecimal text until the
// same thread has asked for 16 more, so several may be printed in one statement.
const char* ZYMResultName(HRESULT hr) noexcept;

// A 128-bit interface identifier.
struct _GUID {
  std::uint32_t Data1;    // the first 32 bits
  std::uint16_t Data2;    // the next 16 bits
  std::uint16_t Data3;    // the next 16 bits
  std::uint8_t Data4[8];  // the last 64 bits, byte by byte
};
using IID = _GUID;  // an interface identifier

// True when both identifiers hold the same 128 bits.
inline bool operator==(const _GUID& a, const _GUID& b) noexcept { return std::memcmp(&a, &b, sizeof(_GUID)) == 0; }
inline bool operator!=(const _GUID& a, const _GUID& b) noexcept { return !(a == b); }  // true when some bit differs

// Type codes of attributes. Only tk_list (25) and tk_component (26) carry a meaning that callers
// rely on; the others name the value types of the feature modeler.
enum TCKind : std::int32_t {
  tk_null = 0,
  tk_boolean = 8,
  tk_long = 3,
  tk_double = 7,
  tk_octet = 10,
  tk_string = 18,
  tk_specobject = 14,
  tk_list = 25,
  tk_component = 26,
  tk_external = 27,
  tk_attrref = 28,
};
