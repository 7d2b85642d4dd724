// An optional extension of the platform contract: steps that give the same results as the
// contract's own, with fewer reference operations and one name lookup where the contract takes
// two. A platform need not offer it. The library asks ZYMGetContractExtension once per process;
// when the platform does not define the function (the library refers to it weakly), or the
// function answers null, the library takes the contract's steps throughout.
//
// Every step below but AttributesOf, SpecObjectOf, ReadInteger and PeekContainer is asked only of an
// attribute access that AttributesOf has answered, and PeekContainer only of a ZYMISpecObject interface that
// SpecObjectOf has answered: the platform answers those two for the objects it chooses to (its own features), and null
// elsewhere.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecAttrKey.h"
#include "ZYMISpecObject.h"
#include "ZYMUnicodeString.h"

// The platform's table of extension steps, kept for the process. Not reference counted.
class ZYMContractExtension {
 public:
  // The attribute access of object, the interface its cast to ZYMISpecAttrAccess gives, without a
  // reference: valid while the caller's own reference on object lasts. Null when object is not one
  // the extension serves (the library then casts as the contract says).
  virtual ZYMISpecAttrAccess* AttributesOf(ZYMBaseUnknown* object) = 0;
  // The interface that a cast of object to ZYMISpecObject gives, without a reference, as
  // AttributesOf: valid while the caller's reference on object lasts; null when object is not one
  // the extension serves.
  virtual ZYMISpecObject* SpecObjectOf(ZYMBaseUnknown* object) = 0;
  // AttributesOf(object)->GetInteger(name, position) in one step, for an object the extension
  // serves, given the name's length (the library passes a zero-terminated name without a NUL
  // inside, so the platform need not measure it): true, and the integer in value. False, and value
  // unchanged, for an object that AttributesOf answers null for (the library then reads as the
  // contract says).
  virtual bool ReadInteger(ZYMBaseUnknown* object, const char* name, std::size_t length, int position, int* value) = 0;
  // What feature->GetFeatContainer() gives, without the reference, for a feature that
  // SpecObjectOf answered: valid while the caller's reference on the feature lasts and the model
  // does not change. Null when the feature stands in no container.
  virtual ZYMIContainer* PeekContainer(ZYMISpecObject* feature) = 0;
  // What attributes->GetSpecObject(name, position) gives, without the reference: valid until the
  // model next changes. Null when there is no feature there.
  virtual ZYMISpecObject* PeekSpecObject(ZYMISpecAttrAccess* attributes, const char* name, int position) = 0;
  // What attributes->GetListSpecObject(name, 0) gives, without the references: the features (null
  // for an empty value) replace the content of features, in the list's order; false, and features
  // empty, where GetListSpecObject gives no list. Each feature is valid while it is a member of its
  // document: a link's removal, and the clearing of a component list whose elements were kept
  // (ZYMISpecObject::KeepElement), leave the features in the document and so end none of them.
  virtual bool PeekListSpecObject(ZYMISpecAttrAccess* attributes, const char* name,
                                  std::vector<ZYMBaseUnknown*>& features) = 0;
  // The key that attributes->GetAttrKey(name) gives, without the reference, and in kind what
  // attributes->GetAttrKind gives for it: valid while the caller's reference on the feature lasts,
  // as the counted key is. Null, and kind unchanged, where GetAttrKey gives none.
  virtual ZYMISpecAttrKey* PeekAttrKey(ZYMISpecAttrAccess* attributes, const char* name, int* kind) = 0;
  // attributes->SetSpecObject(name, value, position, false) of the attribute whose key is key (one
  // that attributes->GetAttrKey or PeekAttrKey gave): the same result and the same change.
  virtual HRESULT SetSpecObject(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, const ZYMISpecObject_var& value,
                                int position) = 0;
  // SetSpecObject(attributes, key, value, 0) of each of values in turn (null values included), up
  // to the first that fails, whose code it answers, the values before it appended; S_OK when every
  // value was appended (and for no values). The same result and the same change as those calls one
  // by one; the caller holds each value for the call.
  virtual HRESULT AppendSpecObjects(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key,
                                    std::span<ZYMISpecObject* const> values) = 0;
  // attributes->SetInteger of the attribute whose key is key (one that attributes->GetAttrKey
  // or PeekAttrKey gave): the same result and the same change as the write by the attribute's name.
  virtual HRESULT SetInteger(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, int value, int position) = 0;
  // attributes->SetReal by key, as SetInteger.
  virtual HRESULT SetReal(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, double value, int position) = 0;
  // attributes->SetString by key, as SetInteger.
  virtual HRESULT SetString(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, const ZYMUnicodeString& value,
                            int position) = 0;

 protected:
  ZYMContractExtension() = default;
  ~ZYMContractExtension() = default;                                       // the platform's, never deleted through this
  ZYMContractExtension(const ZYMContractExtension&) = default;             // the table has no state
  ZYMContractExtension& operator=(const ZYMContractExtension&) = default;  // the table has no state
};

// The revision of the table above. It changes whenever a step is added, removed or changed, since
// a caller and a table built from different revisions would agree on no slot past the first change.
inline constexpr unsigned kZYMContractExtensionRevision = 1;

// The platform's contract extension for the table of the given revision, or null: a platform
// answers null for any revision but the one it was built with, so a library built from another
// revision of this header takes the contract's steps. Defined by a platform that offers the
// extension; the same answer for the life of the process.
ZYMContractExtension* ZYMGetContractExtension(unsigned revision);
