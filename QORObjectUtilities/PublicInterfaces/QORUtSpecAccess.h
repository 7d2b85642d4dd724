// QORUtSpecAccess: read and write the named attributes of a feature.
//
// Every service takes the feature as a pointer (the caller keeps its reference) and the attribute
// name, gives back every reference it takes before it returns, and lets platform exceptions pass
// to the caller. Reads run the read guard and writes the write guard (see QORIUtSpecAccessCheck),
// where stated. E_INVALIDARG means the feature does not offer attribute access (or a required
// argument is missing); a code from a platform write comes back unchanged.
#pragma once

#include "QORAppUtilities.h"
#include "QORSpecUtilitiesExport.h"
#include "ZYMBaseUnknown.h"
#include "ZYMLists.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

class QOR_SPEC_EXPORT QORUtSpecAccess {
 public:
  QORUtSpecAccess() = delete;

  // --- Process flags: published by the application, never consulted by the library. ---------
  static bool GetDraggingUnderWay();
  // Stores the new value; returns the value before the call.
  static bool SetDraggingUnderWay(bool underWay);
  static bool GetMotionSimulationUnderWay();
  static bool SetMotionSimulationUnderWay(bool underWay);

  // --- Scalars. Reads: S_OK with the platform's value (also for an unknown name), or
  // E_INVALIDARG with *value zeroed (empty string, false) when the feature lacks attribute access
  // or value is null. GetBool alone accepts a null value and then writes nothing. -------------
  static HRESULT GetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool* value);
  static HRESULT GetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value);
  static HRESULT GetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value);
  static HRESULT GetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value);
  // Writes: the platform's code, or E_INVALIDARG. Booleans are written as the integers 1 and 0.
  static HRESULT SetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool value);
  static HRESULT SetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int value);
  static HRESULT SetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double value);
  static HRESULT SetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString& value);
  // The attribute's type (for a list, its elements' type); 0 when unknown or not askable.
  static TCKind GetAttributeType(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  static bool HasAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  static bool HasValueAssigned(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

  // --- Lists of integers, reals and strings. Whole-list reads empty `values` first, on every
  // path. Element forms take a 0-based index (the platform's position index + 1); an index of
  // INT_MAX is refused with E_INVALIDARG. ----------------------------------------------------
  static HRESULT GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawCollint& values);
  static HRESULT GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawColldouble& values);
  static HRESULT GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              ZYMListValZYMUnicodeString& values);
  static HRESULT SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMRawCollint& values);
  static HRESULT SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              const ZYMRawColldouble& values);
  static HRESULT SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              const ZYMListValZYMUnicodeString& values);
  static HRESULT GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int* value);
  static HRESULT GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double* value);
  static HRESULT GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                              ZYMUnicodeString* value);
  static HRESULT SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int value);
  static HRESULT SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double value);
  static HRESULT SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                              const ZYMUnicodeString& value);
  // S_OK with *length; E_INVALIDARG for a null length, or with *length = 0 without attribute access.
  static HRESULT GetArrLength(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* length);
  static HRESULT RemoveFromArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index);
  static HRESULT RemoveAll(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  // Octet lists: S_OK, or E_FAIL (no attribute access, no such attribute, nothing read).
  static HRESULT GetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, _SEQUENCE_octet& value);
  static HRESULT SetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const _SEQUENCE_octet& value);

  // --- Feature-valued attributes: reads. `out` designates the caller's handle. -------------
  // S_OK (the handle holds the feature, or is empty when there is none); E_INVALIDARG when `out`
  // is not bound (nothing done) or the feature lacks attribute access (the handle is emptied).
  static HRESULT GetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& out);
  static HRESULT GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                               const QORUtHandlerOut& out);
  // S_OK with a copy of the list, or E_INVALIDARG with `list` empty.
  static HRESULT GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                               ZYMListValZYMBaseUnknown_var& list);

  // --- Feature-valued attributes: writes. -------------------------------------------------
  // S_OK or the platform's code; S_FALSE when the attribute already holds value; E_FAIL when
  // value belongs to another model (the attempt is logged in the event log).
  static HRESULT SetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  static HRESULT SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                               const ZYMBaseUnknown_var& value);
  // Replaces the whole list; features of another model are dropped (each logged).
  static HRESULT SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                               const ZYMListValZYMBaseUnknown_var& list);
  // True when writes of value into the attribute go through the shape modeler's interface.
  static bool IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value,
                             bool isList);
  static bool IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                             const ZYMListValZYMBaseUnknown_var& list);

  // --- Feature lists: edits. Positions are 0-based. ---------------------------------------
  static HRESULT AppendFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  static HRESULT RemoveFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  static HRESULT InsertAtPositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int position,
                                       const ZYMBaseUnknown_var& value);
  // S_OK when moved, E_FAIL when the platform could not move it.
  static HRESULT ChangePositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                     const ZYMBaseUnknown_var& value, int position);

  // --- External objects (linkable objects). Positions are the platform's own (1-based). -----
  static HRESULT AppendExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMBaseUnknown_var& object);
  static HRESULT SetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                   const ZYMBaseUnknown_var& object, int position);
  static HRESULT SetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMListValZYMBaseUnknown_var& objects);
  static HRESULT GetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                   const QORUtHandlerOut& receiver, int position);
  // Appends the objects found to `objects` (it is not emptied first).
  static HRESULT GetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      ZYMListValZYMBaseUnknown_var& objects);
  static HRESULT RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMBaseUnknown_var& object);
  // index is 1-based and checked against the count.
  static HRESULT RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index);
  static HRESULT UnsetExternalLink(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

  // --- Attribute references: a feature and the name of one of its attributes. ---------------
  static HRESULT SetAttributeArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                 const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute);
  static HRESULT SetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute);
  // The same function as SetAttribute, under a second name.
  static constexpr HRESULT (*AppendAttribute)(ZYMBaseUnknown*, const ZYMUnicodeString&, const ZYMBaseUnknown_var&,
                                              const ZYMUnicodeString&) = &SetAttribute;
  // S_OK; E_INVALIDARG without attribute access; E_FAIL when the platform read nothing.
  static HRESULT GetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& receiver,
                              ZYMUnicodeString* valueAttribute, int index);
};
