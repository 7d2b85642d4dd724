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

class ZYMISpecAttrAccess : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS();

 public:
  // Keys and key queries.
  virtual ZYMISpecAttrKey* GetAttrKey(const char* name) = 0;  // new reference, or null
  virtual int GetAttrKind(ZYMISpecAttrKey* key) = 0;          // the attribute's access kind
  virtual bool IsValueAssigned(ZYMISpecAttrKey* key) = 0;     // the attribute holds a value

  // Scalars and list elements by position.
  virtual bool GetBoolean(const char* name, int position) = 0;
  virtual int GetInteger(const char* name, int position) = 0;
  virtual double GetReal(const char* name, int position) = 0;
  virtual ZYMUnicodeString GetString(const char* name, int position) = 0;
  virtual HRESULT SetInteger(const char* name, int value, int position) = 0;
  virtual HRESULT SetReal(const char* name, double value, int position) = 0;
  virtual HRESULT SetString(const char* name, const ZYMUnicodeString& value, int position) = 0;

  // Whole lists. Reads return a new list that the caller deletes, or null.
  virtual ZYMRawCollint* GetListInteger(const char* name) = 0;
  virtual ZYMRawColldouble* GetListReal(const char* name) = 0;
  virtual ZYMListValZYMUnicodeString* GetListString(const char* name) = 0;
  virtual HRESULT SetListInteger(const char* name, const ZYMRawCollint& values) = 0;
  virtual HRESULT SetListReal(const char* name, const ZYMRawColldouble& values) = 0;
  virtual HRESULT SetListString(const char* name, const ZYMListValZYMUnicodeString& values) = 0;
  virtual _SEQUENCE_octet* GetListOctet(ZYMISpecAttrKey* key) = 0;  // new, or null
  virtual HRESULT SetListOctet(ZYMISpecAttrKey* key, const _SEQUENCE_octet& value) = 0;
  virtual int GetListSize(const char* name) = 0;
  virtual int GetListSize(ZYMISpecAttrKey* key) = 0;
  virtual HRESULT RemoveListElement(const char* name, int position) = 0;
  virtual HRESULT RemoveListElement(ZYMISpecAttrKey* key, int position) = 0;
  virtual HRESULT RemoveAllListElements(const char* name) = 0;

  // Feature-valued attributes.
  virtual ZYMISpecObject* GetSpecObject(const char* name, int position) = 0;  // new reference, or null
  virtual ZYMListValZYMBaseUnknown_var* GetListSpecObject(const char* name, int flags) = 0;
  virtual ZYMListValZYMBaseUnknown_var* GetListSpecObject(ZYMISpecAttrKey* key, int flags) = 0;
  // Position 0 on a list attribute appends.
  virtual HRESULT SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position,
                                bool keepPrevious) = 0;
  virtual HRESULT Unset(const char* name) = 0;
  virtual HRESULT Unset(ZYMISpecAttrKey* key) = 0;
  virtual HRESULT RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) = 0;
  virtual HRESULT InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value,
                                   int position) = 0;
  // 0 when the move failed.
  virtual int MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) = 0;

  // External objects (linkable objects kept as links).
  virtual HRESULT SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value,
                                    int position, bool keepPrevious) = 0;
  // On success *out holds the object with a new reference, or stays null.
  virtual HRESULT GetExternalObject(ZYMISpecAttrKey* key, int flags, ZYMBaseUnknown** out,
                                    int position) = 0;
  virtual HRESULT UnsetExternalLink(ZYMISpecAttrKey* key, int flags) = 0;

  // Attribute references: a feature and the name of one of its attributes.
  virtual HRESULT SetAttributeReference(const char* name, const ZYMISpecObject_var& value,
                                        const char* valueAttributeName, int position) = 0;
  // The referenced attribute's name (owned by the modeler), or null on failure; out receives the
  // referenced feature or stays empty.
  virtual const char* GetAttributeReference(const char* name, ZYMISpecObject_var& out,
                                            int position) = 0;

  // The objects that refer to this feature through their attributes: a new list, or null.
  virtual ZYMListValZYMBaseUnknown_var* ListReferrers(const IID& interfaceId, int flags,
                                                      int depth) = 0;
};

extern const IID IID_ZYMISpecAttrAccess;
using ZYMISpecAttrAccess_var = ZYMVar<ZYMISpecAttrAccess>;
