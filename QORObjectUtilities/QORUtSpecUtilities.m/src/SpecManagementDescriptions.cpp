// Short texts about objects for people: one-line descriptions for traces and debugging, their
// pieces, a feature's name and alias, and the two alias edits.
#include <cstdint>

#include "QORAppUtilities.h"
#include "QORUtSpecManagement.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"

namespace {

// Where the switches are declared, as the utility library lists them.
constexpr const char* kSwitchSource = "QORObjectUtilities\\QORUtSpecUtilities.m\\src\\QORUtSpecManagement";

// Created when the library is loaded and destroyed when it is unloaded; both start off and change
// only through the utility library. Describe reads the first, Describe3 the second.
const QORUtDebugVariableBool g_describeSwitch("Enable ::Describe", false, kSwitchSource, 44);
const QORUtDebugVariableBool g_ownerDescribeSwitch("Enable SM Describe", false, kSwitchSource, 45);

// Between the two aliases that Disambiguate joins.
const ZYMUnicodeString g_aliasSeparator(".");

// Appends ": " and the name when the object is a feature.
void AppendName(ZYMUnicodeString& text, ZYMBaseUnknown* object) {
  ZYMISpecObject_var feature(object);
  if (!feature) return;
  text += ": ";
  text += feature->GetDisplayName();
}

// Appends "--" and the alias when the object has one (an empty alias still gets its "--").
void AppendAlias(ZYMUnicodeString& text, ZYMBaseUnknown* object) {
  ZYMIAlias_var aliased(object);
  if (!aliased) return;
  text += "--";
  text += aliased->GetAlias();
}

// "Class: name--alias": the implementation's class, then the name and the alias when offered.
ZYMUnicodeString DescribeWithAlias(ZYMBaseUnknown* object, const ZYMBaseUnknown* implementation) {
  ZYMUnicodeString text(implementation->IsA());
  AppendName(text, object);
  AppendAlias(text, object);
  return text;
}

}  // namespace

ZYMUnicodeString QORUtSpecManagement::Describe(const ZYMBaseUnknown_var& object) {
  // Switched off, the object is not touched at all.
  if (!g_describeSwitch) return ZYMUnicodeString();
  if (!object) return ZYMUnicodeString();
  const ZYMBaseUnknown* implementation = object->GetImpl(0);
  if (!implementation) return ZYMUnicodeString();
  return DescribeWithAlias(object, implementation);
}

void QORUtSpecManagement::Describe2(const ZYMBaseUnknown_var& object, ZYMUnicodeString* reportedClass,
                                    ZYMUnicodeString* implementationClass, ZYMUnicodeString* name,
                                    ZYMUnicodeString* alias) {
  // An output whose piece is missing keeps what the caller put in it.
  if (!object) return;
  if (reportedClass) *reportedClass = object->IsA();
  if (implementationClass) {
    if (const ZYMBaseUnknown* implementation = object->GetImpl(0)) *implementationClass = implementation->IsA();
  }
  if (name) {
    ZYMISpecObject_var feature(object);
    if (feature) *name = feature->GetDisplayName();
  }
  if (alias) {
    ZYMIAlias_var aliased(object);
    if (aliased) *alias = aliased->GetAlias();
  }
}

ZYMUnicodeString QORUtSpecManagement::Describe3(const ZYMBaseUnknown_var& object) {
  if (!g_ownerDescribeSwitch) return ZYMUnicodeString();
  if (!object) return ZYMUnicodeString();
  const ZYMBaseUnknown* implementation = object->GetImpl(0);
  if (!implementation) return ZYMUnicodeString();
  ZYMUnicodeString text(implementation->IsA());
  AppendName(text, object);
  // No alias here: the owner follows the name.
  const ZYMBaseUnknown_var owner = GetOwner(object);
  if (!owner) return text;
  const ZYMBaseUnknown* ownerImplementation = owner->GetImpl(0);
  if (!ownerImplementation) return text;
  text += "---Owner:";
  text += ownerImplementation->IsA();
  AppendName(text, owner);
  return text;
}

ZYMUnicodeString QORUtSpecManagement::GetDisplayName(const ZYMBaseUnknown_var& object) {
  ZYMUnicodeString name;
  if (!object) return name;
  ZYMISpecObject_var feature(object);
  if (feature) name = feature->GetDisplayName();
  return name;
}

ZYMUnicodeString QORUtSpecManagement::GetAlias(const ZYMBaseUnknown_var& object) {
  ZYMIAlias_var aliased(object);
  if (!aliased) return ZYMUnicodeString();
  return aliased->GetAlias();
}

HRESULT QORUtSpecManagement::SetAlias(const ZYMBaseUnknown_var& object, const ZYMUnicodeString& alias) {
  ZYMIAlias_var aliased(object);
  if (!aliased) return E_FAIL;
  // What the platform does with the alias is its own: the write made is the success.
  aliased->SetAlias(alias);
  return S_OK;
}

HRESULT QORUtSpecManagement::Disambiguate(const ZYMBaseUnknown_var& first, const ZYMBaseUnknown_var& second) {
  ZYMIAlias_var secondAliased(second);
  ZYMIAlias_var firstAliased(first);
  if (!secondAliased || !firstAliased) return E_FAIL;
  const ZYMUnicodeString secondAlias = secondAliased->GetAlias();
  const ZYMUnicodeString firstAlias = firstAliased->GetAlias();
  // Only the second object changes; equal or already distinct aliases are joined alike.
  secondAliased->SetAlias(secondAlias + g_aliasSeparator + firstAlias);
  return S_OK;
}

void QORSpecDump(long long address) {
  if (address == 0) return;
  // The address must designate a live object; the handle holds it for the call and is given back
  // last. Taking an object from an integer is this function's purpose (a debugger passes it).
  const ZYMBaseUnknown_var object(
      reinterpret_cast<ZYMBaseUnknown*>(static_cast<std::intptr_t>(address)));  // NOLINT(performance-no-int-to-ptr)
  const ZYMBaseUnknown* implementation = object->GetImpl(0);
  if (!implementation) return;
  // No switch: a dump is always asked for on purpose.
  const ZYMUnicodeString text = DescribeWithAlias(object, implementation);
  QORUtOutputDebugString(text.ConvertToChar());
  QORUtOutputDebugString("\n");
}
