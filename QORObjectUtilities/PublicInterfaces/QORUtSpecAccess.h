// QORUtSpecAccess: read and write the named attributes of a feature.
//
// Every service takes the feature as a pointer (the caller keeps its reference) and the attribute
// name, gives back every reference it takes before it returns, and lets platform exceptions pass
// to the caller. Reads run the read guard and writes the write guard (see QORIUtSpecAccessCheck),
// where stated. E_INVALIDARG means the feature does not offer attribute access (or a required
// argument is missing); a code from a platform write comes back unchanged. Every service refuses
// an attribute name that holds a NUL with E_INVALIDARG (reads give their zero value), before any
// guard or platform call: the platform would read the name cut at the NUL.
#pragma once

#include "QORAppUtilities.h"
#include "QORSpecUtilitiesExport.h"
#include "ZYMBaseUnknown.h"
#include "ZYMLists.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

// Static services on the named attributes of features; not instantiable.
class QOR_SPEC_EXPORT QORUtSpecAccess {
 public:
  QORUtSpecAccess() = delete;

  // --- Process flags: published by the application, never consulted by the library. ---------
  // True while the application says a drag is under way; false until it says so.
  static bool GetDraggingUnderWay();
  // Stores the new value; returns the value before the call.
  static bool SetDraggingUnderWay(bool underWay);
  // True while the application says a motion simulation is under way; false until it says so.
  static bool GetMotionSimulationUnderWay();
  // Stores the new value; returns the value before the call.
  static bool SetMotionSimulationUnderWay(bool underWay);

  // --- Scalars. Reads: S_OK with the platform's value (also for an unknown name), or
  // E_INVALIDARG with *value zeroed (empty string, false) when the feature lacks attribute access
  // or value is null. GetBool alone accepts a null value and then writes nothing. -------------
  // S_OK with *value the boolean read; E_INVALIDARG with *value false without attribute access.
  // A null value is accepted: the read still runs and nothing is written.
  static HRESULT GetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool* value);
  // S_OK with *value the integer read; E_INVALIDARG with *value 0 without attribute access, or
  // for a null value (nothing written).
  static HRESULT GetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* value);
  // S_OK with *value the real read; E_INVALIDARG with *value 0.0 without attribute access, or for
  // a null value (nothing written).
  static HRESULT GetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double* value);
  // S_OK with *value the string read; E_INVALIDARG with *value empty without attribute access, or
  // for a null value (nothing written).
  static HRESULT GetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMUnicodeString* value);
  // Writes value as the integer 1 or 0: the platform's code, or E_INVALIDARG without attribute
  // access. GetBool reads it back.
  static HRESULT SetBool(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, bool value);
  // The platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetInt(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int value);
  // The platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetDouble(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, double value);
  // The platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetString(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMUnicodeString& value);
  // The attribute's type (for a list, its elements' type); 0 when unknown or not askable.
  static TCKind GetAttributeType(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  // True when the feature has an attribute of that name; false without attribute access.
  static bool HasAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  // True when the attribute exists and the platform reports a value assigned to it; else false.
  static bool HasValueAssigned(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

  // --- Lists of integers, reals and strings. Whole-list reads empty `values` first, on every
  // path. Element forms take a 0-based index (the platform's position index + 1); a negative index
  // or INT_MAX is refused with E_INVALIDARG. -------------------------------------------------
  // `values` (emptied first) receives the integer list: S_OK, also when the platform has none;
  // E_INVALIDARG with `values` empty without attribute access.
  static HRESULT GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawCollint& values);
  // `values` (emptied first) receives the real list: S_OK, also when the platform has none;
  // E_INVALIDARG with `values` empty without attribute access.
  static HRESULT GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, ZYMRawColldouble& values);
  // `values` (emptied first) receives the string list: S_OK, also when the platform has none;
  // E_INVALIDARG with `values` empty without attribute access.
  static HRESULT GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              ZYMListValZYMUnicodeString& values);
  // Replaces the whole integer list: the platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMRawCollint& values);
  // Replaces the whole real list: the platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMRawColldouble& values);
  // Replaces the whole string list: the platform's code, or E_INVALIDARG without attribute access.
  static HRESULT SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              const ZYMListValZYMUnicodeString& values);
  // The element at index: S_OK with *value; E_INVALIDARG with *value 0 without attribute access or
  // for a negative index or INT_MAX, and for a null value (nothing written).
  static HRESULT GetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int* value);
  // The element at index: S_OK with *value; E_INVALIDARG with *value 0.0 without attribute access
  // or for a negative index or INT_MAX, and for a null value (nothing written).
  static HRESULT GetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double* value);
  // The element at index: S_OK with *value; E_INVALIDARG with *value empty without attribute
  // access or for a negative index or INT_MAX, and for a null value (nothing written).
  static HRESULT GetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                              ZYMUnicodeString* value);
  // Writes the element at index: the platform's code; E_INVALIDARG without attribute access or for
  // a negative index or INT_MAX.
  static HRESULT SetIntArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, int value);
  // Writes the element at index: the platform's code; E_INVALIDARG without attribute access or for
  // a negative index or INT_MAX.
  static HRESULT SetDoubleArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index, double value);
  // Writes the element at index: the platform's code; E_INVALIDARG without attribute access or for
  // a negative index or INT_MAX.
  static HRESULT SetStringArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                              const ZYMUnicodeString& value);
  // S_OK with *length; E_INVALIDARG for a null length, or with *length = 0 without attribute access.
  static HRESULT GetArrLength(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int* length);
  // Removes the element at index, without guard: the platform's code; E_INVALIDARG without
  // attribute access or for a negative index or INT_MAX.
  static HRESULT RemoveFromArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index);
  // Empties the list, without guard: the platform's code, or E_INVALIDARG without attribute access.
  static HRESULT RemoveAll(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);
  // Octet lists, whole and without guard. S_OK with `value` the list read; E_FAIL, with `value`
  // untouched, without attribute access, for an unknown name or when nothing is read.
  static HRESULT GetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, _SEQUENCE_octet& value);
  // The platform's code; E_FAIL without attribute access or for an unknown name (nothing written).
  static HRESULT SetListOctet(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const _SEQUENCE_octet& value);

  // --- Feature-valued attributes: reads. `out` designates the caller's handle. -------------
  // The single value. S_OK (the handle holds the feature, or is empty when there is none);
  // E_INVALIDARG when `out` is not bound (nothing done) or the feature lacks attribute access (the
  // handle is emptied).
  static HRESULT GetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& out);
  // The element at index, with the results of GetFeature; a negative index or INT_MAX is
  // refused with E_INVALIDARG (the handle is emptied).
  static HRESULT GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                               const QORUtHandlerOut& out);
  // S_OK with a copy of the list (emptied first), or E_INVALIDARG with `list` empty.
  static HRESULT GetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                               ZYMListValZYMBaseUnknown_var& list);

  // --- Feature-valued attributes: writes. -------------------------------------------------
  // S_OK or the platform's code; S_FALSE when the attribute already holds value; E_FAIL when
  // value belongs to another model (the attempt is logged in the event log).
  static HRESULT SetFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  // Writes value at index, through the shape modeler's interface when IsGSMAttribute says so: the
  // platform's code; E_INVALIDARG without attribute access or for a negative index or INT_MAX.
  static HRESULT SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                               const ZYMBaseUnknown_var& value);
  // Replaces the whole list; features of another model are dropped (each logged). S_OK, or the
  // shape modeler's code when it wrote; S_FALSE when the list already holds exactly the rest;
  // E_INVALIDARG (E_FAIL on the shape-modeler path) without attribute access. All or nothing: when
  // a step of the rewrite fails, the list found is written back and the failure is answered (or
  // the platform's error raised again).
  static HRESULT SetFeatureArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                               const ZYMListValZYMBaseUnknown_var& list);
  // True when writes of value into the attribute go through the shape modeler's interface. For an
  // empty value the attribute's current value decides (its first element when isList).
  static bool IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value,
                             bool isList);
  // The same test for a write of the whole list: its first element decides.
  static bool IsGSMAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                             const ZYMListValZYMBaseUnknown_var& list);

  // --- Feature lists: edits. Positions are 0-based. ---------------------------------------
  // Appends value, through the shape modeler's interface when IsGSMAttribute says so: the
  // platform's code; E_INVALIDARG without attribute access or when value is not a feature.
  static HRESULT AppendFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  // Takes value out of the list, through the shape modeler's interface when IsGSMAttribute says so:
  // the platform's code; E_INVALIDARG without attribute access or when value is not a feature.
  static HRESULT RemoveFeature(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const ZYMBaseUnknown_var& value);
  // Inserts value at position, without guard: the platform's code; E_INVALIDARG without attribute
  // access, for an unknown name, a value that is not a feature, a
  // negative position or INT_MAX.
  static HRESULT InsertAtPositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int position,
                                       const ZYMBaseUnknown_var& value);
  // Moves value to position, without guard: S_OK when moved, E_FAIL when the platform could not
  // move it; E_INVALIDARG as for InsertAtPositionInArr.
  static HRESULT ChangePositionInArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                     const ZYMBaseUnknown_var& value, int position);

  // --- External objects (linkable objects). Positions are the platform's own (1-based). -----
  // Appends object: the platform's code; E_INVALIDARG without attribute access or when object is
  // not a ZYMILinkableObject.
  static HRESULT AppendExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMBaseUnknown_var& object);
  // Writes object at position (0 appends to a list), with the results of AppendExternalObject; a
  // negative position is refused with E_INVALIDARG.
  static HRESULT SetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                   const ZYMBaseUnknown_var& object, int position);
  // Empties the list, then appends objects in order: the last call's code. All or nothing: the
  // first removal or append that fails (an object that is not linkable included) has the objects
  // found written back, and its code is answered. E_FAIL without attribute access or for an
  // unknown name.
  static HRESULT SetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMListValZYMBaseUnknown_var& objects);
  // The object at position into `receiver`: S_OK, or the platform's failure code with `receiver`
  // untouched; E_INVALIDARG without attribute access, for an unknown name or a negative position.
  static HRESULT GetExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                   const QORUtHandlerOut& receiver, int position);
  // Appends the objects found to `objects` (it is not emptied first): S_OK; E_FAIL without
  // attribute access or for an unknown name.
  static HRESULT GetExternalObjectArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      ZYMListValZYMBaseUnknown_var& objects);
  // Removes the first position that holds object: the platform's code; E_INVALIDARG when none
  // does, without attribute access, for an unknown name or an object that is not linkable.
  static HRESULT RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                      const ZYMBaseUnknown_var& object);
  // Removes the object at index (1-based, checked against the count): the platform's code;
  // E_INVALIDARG outside the list, without attribute access or for an unknown name.
  static HRESULT RemoveExternalObject(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index);
  // Resets a single-valued attribute: the platform's code; E_INVALIDARG for a list attribute,
  // without attribute access or for an unknown name.
  static HRESULT UnsetExternalLink(ZYMBaseUnknown* feature, const ZYMUnicodeString& name);

  // --- Attribute references: a feature and the name of one of its attributes. ---------------
  // Stores the reference at index (0-based; -1 is the single value): the platform's code;
  // E_INVALIDARG without attribute access, when valueFeature is not a feature, or for an index below
  // -1 or INT_MAX.
  static HRESULT SetAttributeArr(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, int index,
                                 const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute);
  // Stores the reference at the platform's position 0 (the single value, or appended to a list),
  // with the results of SetAttributeArr.
  static HRESULT SetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                              const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute);
  // SetAttribute under a second name: the same call, the same results.
  static HRESULT AppendAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name,
                                 const ZYMBaseUnknown_var& valueFeature, const ZYMUnicodeString& valueAttribute);
  // The reference at index (0-based; -1 is the single value) into `receiver` and *valueAttribute
  // (which may be null); both stay untouched unless S_OK. E_INVALIDARG without attribute access
  // or for an index below -1 or INT_MAX; E_FAIL when the platform read nothing.
  static HRESULT GetAttribute(ZYMBaseUnknown* feature, const ZYMUnicodeString& name, const QORUtHandlerOut& receiver,
                              ZYMUnicodeString* valueAttribute, int index);
};
