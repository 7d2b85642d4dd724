// Attribute access of a feature: named attributes, read and written by name (as narrow UTF-8 text)
// or by attribute key. Positions: 0 is the single value, 1, 2, ... the elements of a list.
// Reads return the value alone; a missing attribute reads as zero, empty or null.
#pragma once

#include "ZYMISpecAttrKey.h"
#include "ZYMISpecObject.h"
#include "ZYMLists.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

class ZYMILinkableObject;

extern const IID IID_ZYMISpecAttrAccess;  // the interface's identifier

// A feature's attributes, read and written by name or by key. Position 0 is the single value;
// 1, 2, ... are the elements of a list.
class ZYMISpecAttrAccess : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ZYMISpecAttrAccess);

 public:
  // --- Keys and key queries. ----------------------------------------------------------------
  virtual ZYMISpecAttrKey* GetAttrKey(const char* name) = 0;  // new reference, or null
  virtual int GetAttrKind(ZYMISpecAttrKey* key) = 0;          // the attribute's access kind
  virtual bool IsValueAssigned(ZYMISpecAttrKey* key) = 0;     // the attribute holds a value

  // --- Scalars and list elements by position. ------------------------------------------------
  // The boolean at position; false when there is none.
  virtual bool GetBoolean(const char* name, int position) = 0;
  // The integer at position; 0 when there is none.
  virtual int GetInteger(const char* name, int position) = 0;
  // The real at position; 0.0 when there is none.
  virtual double GetReal(const char* name, int position) = 0;
  // The string at position; empty when there is none.
  virtual ZYMUnicodeString GetString(const char* name, int position) = 0;
  // Writes value at position (0 on a list appends): S_OK, or a failure code for a missing
  // attribute, one of another kind or a position out of range. Booleans take integers.
  virtual HRESULT SetInteger(const char* name, int value, int position) = 0;
  // Writes value at position, with the results of SetInteger.
  virtual HRESULT SetReal(const char* name, double value, int position) = 0;
  // Writes value at position, with the results of SetInteger.
  virtual HRESULT SetString(const char* name, const ZYMUnicodeString& value, int position) = 0;

  // --- Whole lists. Reads return a new list that the caller deletes, or null. ----------------
  // A new list of the integers (a single value gives a list of at most one), or null.
  virtual ZYMRawCollint* GetListInteger(const char* name) = 0;
  // A new list of the reals, or null; as GetListInteger.
  virtual ZYMRawColldouble* GetListReal(const char* name) = 0;
  // A new list of the strings, or null; as GetListInteger.
  virtual ZYMListValZYMUnicodeString* GetListString(const char* name) = 0;
  // Replaces the whole list: S_OK, or a failure code when there is no integer list of that name.
  virtual HRESULT SetListInteger(const char* name, const ZYMRawCollint& values) = 0;
  // Replaces the whole list: S_OK, or a failure code when there is no real list of that name.
  virtual HRESULT SetListReal(const char* name, const ZYMRawColldouble& values) = 0;
  // Replaces the whole list: S_OK, or a failure code when there is no string list of that name.
  virtual HRESULT SetListString(const char* name, const ZYMListValZYMUnicodeString& values) = 0;
  virtual _SEQUENCE_octet* GetListOctet(ZYMISpecAttrKey* key) = 0;  // new, or null
  // Replaces the octet list: S_OK, or a failure code when the key is not an octet list's.
  virtual HRESULT SetListOctet(ZYMISpecAttrKey* key, const _SEQUENCE_octet& value) = 0;
  // The number of values the attribute holds (a list's elements); 0 when it is missing.
  virtual int GetListSize(const char* name) = 0;
  // As the by-name form, for the key's attribute.
  virtual int GetListSize(ZYMISpecAttrKey* key) = 0;
  // Removes the element at position (1 is the first): S_OK, or a failure code.
  virtual HRESULT RemoveListElement(const char* name, int position) = 0;
  // As the by-name form, for the key's attribute.
  virtual HRESULT RemoveListElement(ZYMISpecAttrKey* key, int position) = 0;
  // Empties the attribute: S_OK, or a failure code. A component list's elements leave the model,
  // except those kept with ZYMISpecObject::KeepElement.
  virtual HRESULT RemoveAllListElements(const char* name) = 0;

  // --- Feature-valued attributes. ------------------------------------------------------------
  virtual ZYMISpecObject* GetSpecObject(const char* name, int position) = 0;  // new reference, or null
  // A new list of the features the attribute holds (empty handles included), or null; the caller
  // deletes it. flags are the platform's (the library passes 0).
  virtual ZYMListValZYMBaseUnknown_var* GetListSpecObject(const char* name, int flags) = 0;
  // As the by-name form, for the key's attribute.
  virtual ZYMListValZYMBaseUnknown_var* GetListSpecObject(ZYMISpecAttrKey* key, int flags) = 0;
  // Writes value at position (0 on a list attribute appends): S_OK, or a failure code.
  // keepPrevious is the platform's (the library passes false).
  virtual HRESULT SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position, bool keepPrevious) = 0;
  // Resets the attribute (a list is emptied): S_OK, or a failure code. Component elements are
  // only taken out: they lose their father and stay in the document.
  virtual HRESULT Unset(const char* name) = 0;
  // As the by-name form, for the key's attribute.
  virtual HRESULT Unset(ZYMISpecAttrKey* key) = 0;
  // Takes the first occurrence of value out of the attribute: S_OK, or a failure code.
  virtual HRESULT RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) = 0;
  // Inserts value at position (1 is the first) of the list: S_OK, or a failure code.
  virtual HRESULT InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) = 0;
  // Moves value to position (1 is the first) of the list; 0 when the move failed.
  virtual int MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) = 0;

  // --- External objects (linkable objects kept as links). -------------------------------------
  // Writes value at position (0 on a list appends): S_OK, or a failure code. keepPrevious is the
  // platform's (the library passes false).
  virtual HRESULT SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value, int position,
                                    bool keepPrevious) = 0;
  // On success *out holds the object with a new reference, or stays null.
  virtual HRESULT GetExternalObject(ZYMISpecAttrKey* key, int flags, ZYMBaseUnknown** out, int position) = 0;
  // Resets a single-valued attribute: S_OK, or a failure code (a list attribute is refused).
  // flags are the platform's (the library passes 0).
  virtual HRESULT UnsetExternalLink(ZYMISpecAttrKey* key, int flags) = 0;

  // --- Attribute references: a feature and the name of one of its attributes. -----------------
  // Stores value and valueAttributeName at position (0 on a list appends): S_OK, or a failure code
  // (also when value has no attribute of that name).
  virtual HRESULT SetAttributeReference(const char* name, const ZYMISpecObject_var& value,
                                        const char* valueAttributeName, int position) = 0;
  // The referenced attribute's name (owned by the modeler), or null on failure; out receives the
  // referenced feature or stays empty.
  virtual const char* GetAttributeReference(const char* name, ZYMISpecObject_var& out, int position) = 0;

  // The objects that refer to this feature through their attributes: a new list, or null.
  virtual ZYMListValZYMBaseUnknown_var* ListReferrers(const IID& interfaceId, int flags, int depth) = 0;
};

using ZYMISpecAttrAccess_var = ZYMVar<ZYMISpecAttrAccess>;  // casts on construction; empty when not offered
