// QORUtSpecManagement: create, delete, locate, name, describe and update features.
//
// Every service gives back every reference it takes before it returns. Only Update catches
// platform errors; elsewhere they pass to the caller after the service's handles are released.
#pragma once

#include "QORAppUtilities.h"
#include "QORSpecUtilitiesExport.h"
#include "QORUtGatherFatherless.h"
#include "ZYMBaseUnknown.h"
#include "ZYMLists.h"
#include "ZYMModelInterfaces.h"
#include "ZYMTypes.h"
#include "ZYMUnicodeString.h"
#include "ZYMVar.h"

// Static services on the life cycle, place, names and update state of features; not
// instantiable.
class QOR_SPEC_EXPORT QORUtSpecManagement {
 public:
  QORUtSpecManagement() = delete;

  // --- Creation and deletion. -------------------------------------------------------------
  // Instantiates the start-up (startupType, catalog) into destination; `out` receives the new
  // feature (or an empty handle when the creation failed). Returns the creation's code.
  static HRESULT CreateFeature(ZYMBaseUnknown* destination, const ZYMUnicodeString& startupType,
                               const ZYMUnicodeString& catalog, const QORUtHandlerOut& out);
  // Creates the feature in the parent's container and stores it in the parent's attribute with
  // SetFeature: E_INVALIDARG (parent not a feature, without container, or an attribute name that
  // holds a NUL: nothing created; or `out` gives no feature back), the creation's failure code, or
  // SetFeature's. When the link fails or raises, or `out` gives no feature back, the new feature
  // is removed again and `out` emptied: the model is left as it was.
  static HRESULT CreateSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                  const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                  const QORUtHandlerOut& out);
  // As CreateSubfeature, with the new feature appended to the attribute's list by AppendFeature
  // (whose result it returns).
  static HRESULT AppendSubfeature(ZYMBaseUnknown* parent, const ZYMUnicodeString& startupType,
                                  const ZYMUnicodeString& catalog, const ZYMUnicodeString& attribute,
                                  const QORUtHandlerOut& out);
  // Removes the object from its document; S_OK on every path.
  static HRESULT DeleteFeature(ZYMBaseUnknown* object);

  // --- Ownership, containers and identity. ------------------------------------------------
  // The object itself when it is a container, else the container that holds the feature; or empty.
  static ZYMBaseUnknown_var GetContainer(ZYMBaseUnknown* object);
  // The feature's father (owner), or empty.
  static ZYMBaseUnknown_var GetOwner(ZYMBaseUnknown* object);
  // The nearest ancestor (not the object itself) that offers the interface, or empty.
  static ZYMBaseUnknown_var GetOwnerWithInterface(ZYMBaseUnknown* object, const _GUID& interfaceId);
  // True when the feature's container is `container`.
  static bool IsInContainer(const ZYMBaseUnknown_var& object, const ZYMIContainer_var& container);
  // The first member of the container that offers the interface; empty when there is none or the
  // object is not a container.
  static ZYMBaseUnknown_var GetFirstMatchingObject(ZYMBaseUnknown* container, const _GUID& interfaceId);
  // Fills `members` (emptied first) with the container's members offering the interface: S_OK,
  // or E_FAIL when the object is not a container.
  static HRESULT GetFeaturesHavingInterface(const ZYMBaseUnknown_var& container, const ZYMUnicodeString& interfaceName,
                                            ZYMListValZYMBaseUnknown_var& members);
  // S_OK with the UUID text, or E_FAIL with an empty text.
  static HRESULT GetObjectUUID(const ZYMBaseUnknown_var& object, ZYMUnicodeString& uuid);
  // True when the feature has exactly one pointing record.
  static bool IsNewExternalRef(const ZYMBaseUnknown_var& object);
  // True when the object's implementation is a feature of type "PRTSketch".
  static bool IsPRTSketch(ZYMBaseUnknown* object);

  // --- Descriptions and naming. -----------------------------------------------------------
  // "Class: name--alias" while the "Enable ::Describe" switch is on, else empty.
  static ZYMUnicodeString Describe(const ZYMBaseUnknown_var& object);
  // The pieces of the description; null outputs are skipped, unknown pieces left as they were.
  static void Describe2(const ZYMBaseUnknown_var& object, ZYMUnicodeString* reportedClass,
                        ZYMUnicodeString* implementationClass, ZYMUnicodeString* name, ZYMUnicodeString* alias);
  // "Class: name---Owner:OwnerClass: owner" while the "Enable SM Describe" switch is on, else empty.
  static ZYMUnicodeString Describe3(const ZYMBaseUnknown_var& object);
  // The feature's name as users see it; empty for an empty handle or an object that is not a feature.
  static ZYMUnicodeString GetDisplayName(const ZYMBaseUnknown_var& object);
  // The object's alias (ZYMIAlias); empty when it has none.
  static ZYMUnicodeString GetAlias(const ZYMBaseUnknown_var& object);
  // S_OK, or E_FAIL when the object has no alias.
  static HRESULT SetAlias(const ZYMBaseUnknown_var& object, const ZYMUnicodeString& alias);
  // Gives `second` the alias "<second's alias>.<first's alias>": S_OK, or E_FAIL when either has
  // no alias (nothing changes).
  static HRESULT Disambiguate(const ZYMBaseUnknown_var& first, const ZYMBaseUnknown_var& second);

  // --- Fatherless features. ---------------------------------------------------------------
  // The number of fatherless features of the part's container: the features that no feature
  // link, link-list element, component element or attribute reference designates (their referrer
  // listing is empty). The part is a member of the container, so it is one of them when nothing
  // designates it. 0 when the container does not hold a part with exactly one feature set;
  // gather, when given, receives each name.
  static int GetFatherlessFeatureCount(const ZYMIContainer_var& container, QORUtGatherFatherless* gather);

  // --- Update state. ----------------------------------------------------------------------
  // True when the feature reports itself up to date; false when the object is not a feature.
  static bool IsUpToDate(ZYMBaseUnknown* feature);
  // Marks the feature up to date or not; does nothing when the object is not a feature.
  static void SetUpToDate(ZYMBaseUnknown* feature, bool upToDate);
  // Marks the feature out of date, as SetUpToDate(feature, false) does.
  static void SetOutOfDate(ZYMBaseUnknown* feature);
  // S_OK; E_INVALIDARG when the object is not a feature; E_FAIL when the update raised a
  // platform error (which is handled here and does not reach the caller).
  static HRESULT Update(ZYMBaseUnknown* feature);
};

// Writes the description of the object at `address` (0: nothing) and a line feed to the debug output.
QOR_SPEC_EXPORT void QORSpecDump(long long address);
