// The embedded modeler's feature: one implementation class for every feature type. Its class
// (IsA) is its start-up's type, whose meta chain ends in kFeatureClassName.
//
// Ownership: the document holds each member with a strong reference. Everything a feature keeps
// about other features (links of feature-valued attributes, the reverse index, the father, kept
// elements, pointing records) is a raw pointer without a reference, kept consistent in both
// directions, so a feature that leaves its document (or dies) first drops every link to and from
// it and nothing is left pointing at it.
//
// Fault injection: every operation of the contract interfaces starts with the platform's fault
// seam (QOREmbeddedFaults.h), before it changes anything. The modeler's own code, and the
// model-building API, call the internal helpers instead, so that one call of an operation counts
// as one operation and building a model counts none.
//
// Threading: a document and its features are used by one thread at a time. Features of different
// documents that link to each other count as one document for this rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Attribute.h"
#include "AttributeStore.h"
#include "FeatureName.h"
#include "QORIMoFeatureSet.h"
#include "ReferrerIndex.h"
#include "StartupCatalog.h"
#include "UnknownAttributeWarning.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMISpecObject.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::embedded::detail {

class Document;

// Only the conditional interfaces depend on the feature's start-up or role.
class Feature final : public ZYMImplementation<ZYMISpecObject, ZYMISpecAttrAccess, ZYMIAlias, ZYMIUuid, LifeCycleObject,
                                               ZYMConditional<ZYMIGSMAttributes>, ZYMConditional<ZYMIPrtPart>,
                                               ZYMConditional<ZYMIDescendants>, ZYMConditional<QORIMoFeatureSet>> {
 public:
  // A part is the root feature of its document: it alone offers ZYMIPrtPart and ZYMIDescendants.
  enum class Role : std::uint8_t { kFeature, kPart };

  // The catalog keeps every start-up for the life of the process (StartupCatalog.h), so the
  // feature refers to its start-up without owning it.
  Feature(const Startup& startup, FeatureName name, Role role);
  ~Feature() override;

  // The embedded feature behind object (any of its interfaces), or null. Inline: most objects
  // asked about are features given by their first interface, told by their dynamic type alone.
  static Feature* From(ZYMBaseUnknown* object) {
    if (object && &typeid(*object) == &typeid(Feature)) [[likely]]
      return static_cast<Feature*>(dynamic_cast<void*>(object));
    return FromOtherInterface(object);
  }
  // A new reference on feature as a handle.
  static ZYMVar<Feature> Retain(Feature* feature);

  // --- ZYMISpecObject ---
  ZYMVar<ZYMIContainer> GetFeatContainer() override;
  ZYMISpecObject* GetFather() override;
  ZYMUnicodeString GetDisplayName() override;
  int IsSubTypeOf(const ZYMUnicodeString& typeName) override;
  HRESULT GetPointing(ZYMListPtrZYMSpecPointing& records) override;
  void KeepElement(const ZYMISpecObject_var& element) override;
  HRESULT Update(const ZYMBaseUnknown_var& selector) override;
  bool IsUpToDate(const ZYMBaseUnknown_var& selector) override;
  void SetUpToDate(bool upToDate) override;

  // --- ZYMISpecAttrAccess: keys and scalars ---
  ZYMISpecAttrKey* GetAttrKey(const char* name) override;
  int GetAttrKind(ZYMISpecAttrKey* key) override;
  bool IsValueAssigned(ZYMISpecAttrKey* key) override;
  bool GetBoolean(const char* name, int position) override;
  int GetInteger(const char* name, int position) override;
  double GetReal(const char* name, int position) override;
  ZYMUnicodeString GetString(const char* name, int position) override;
  HRESULT SetInteger(const char* name, int value, int position) override;
  HRESULT SetReal(const char* name, double value, int position) override;
  HRESULT SetString(const char* name, const ZYMUnicodeString& value, int position) override;

  // --- ZYMISpecAttrAccess: lists ---
  ZYMRawCollint* GetListInteger(const char* name) override;
  ZYMRawColldouble* GetListReal(const char* name) override;
  ZYMListValZYMUnicodeString* GetListString(const char* name) override;
  HRESULT SetListInteger(const char* name, const ZYMRawCollint& values) override;
  HRESULT SetListReal(const char* name, const ZYMRawColldouble& values) override;
  HRESULT SetListString(const char* name, const ZYMListValZYMUnicodeString& values) override;
  _SEQUENCE_octet* GetListOctet(ZYMISpecAttrKey* key) override;
  HRESULT SetListOctet(ZYMISpecAttrKey* key, const _SEQUENCE_octet& value) override;
  int GetListSize(const char* name) override;
  int GetListSize(ZYMISpecAttrKey* key) override;
  HRESULT RemoveListElement(const char* name, int position) override;
  HRESULT RemoveListElement(ZYMISpecAttrKey* key, int position) override;
  HRESULT RemoveAllListElements(const char* name) override;

  // --- ZYMISpecAttrAccess: feature values ---
  ZYMISpecObject* GetSpecObject(const char* name, int position) override;
  ZYMListValZYMBaseUnknown_var* GetListSpecObject(const char* name, int flags) override;
  ZYMListValZYMBaseUnknown_var* GetListSpecObject(ZYMISpecAttrKey* key, int flags) override;
  HRESULT SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position, bool keepPrevious) override;
  HRESULT Unset(const char* name) override;
  HRESULT Unset(ZYMISpecAttrKey* key) override;
  HRESULT RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) override;
  HRESULT InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) override;
  int MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) override;

  // --- ZYMISpecAttrAccess: external objects, attribute references, referrers ---
  HRESULT SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value, int position,
                            bool keepPrevious) override;
  HRESULT GetExternalObject(ZYMISpecAttrKey* key, int flags, ZYMBaseUnknown** out, int position) override;
  HRESULT UnsetExternalLink(ZYMISpecAttrKey* key, int flags) override;
  HRESULT SetAttributeReference(const char* name, const ZYMISpecObject_var& value, const char* valueAttributeName,
                                int position) override;
  const char* GetAttributeReference(const char* name, ZYMISpecObject_var& out, int position) override;
  ZYMListValZYMBaseUnknown_var* ListReferrers(const IID& interfaceId, int flags, int depth) override;

  // --- ZYMIAlias, ZYMIUuid, LifeCycleObject ---
  ZYMUnicodeString GetAlias() override;
  void SetAlias(const ZYMUnicodeString& alias) override;
  const ZYMUuid* GetUuid() override;
  void remove(int flags) override;

  // --- ZYMIGSMAttributes ---
  HRESULT SetFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int index) override;
  HRESULT Clear(ZYMISpecAttrKey* key) override;
  HRESULT RemoveFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value) override;

  // --- ZYMIDescendants ---
  void GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) override;

  // --- The contract extension's steps (ZYMContractExtension.h), each with its operation's fault seam ---
  // GetSpecObject without the reference.
  ZYMISpecObject* PeekSpecObject(const char* name, int position);
  // GetInteger of the feature behind object, with the name's length known: true, and the integer
  // in value; false, value unchanged, when object is no feature. The test of the object's type and
  // the read are one call.
  static bool ReadIntegerOf(ZYMBaseUnknown* object, const char* name, std::size_t length, int position, int* value);
  // GetFeatContainer without the reference.
  ZYMIContainer* PeekContainer();
  // GetAttrKey without the key's reference, with the attribute's access kind in kind.
  ZYMISpecAttrKey* PeekAttrKey(const char* name, int* kind);
  // GetListSpecObject without the references.
  bool PeekListSpecObject(const char* name, std::vector<ZYMBaseUnknown*>& features);
  // SetSpecObject, SetInteger, SetReal and SetString of the attribute that key designates.
  HRESULT SetSpecObjectByKey(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position);
  // SetSpecObjectByKey(key, value, 0) of each value in turn, up to the first that fails.
  HRESULT AppendSpecObjectsByKey(ZYMISpecAttrKey* key, std::span<ZYMISpecObject* const> values);
  HRESULT SetIntegerByKey(ZYMISpecAttrKey* key, int value, int position);
  HRESULT SetRealByKey(ZYMISpecAttrKey* key, double value, int position);
  HRESULT SetStringByKey(ZYMISpecAttrKey* key, const ZYMUnicodeString& value, int position);

  // --- Modeler-internal ---
  std::string_view Name() const noexcept { return name_.View(); }
  const char* NameCStr() const noexcept { return name_.CStr(); }
  // The alias, which is the name unless one was given; it lives until the alias changes.
  std::string_view AliasText() const noexcept;
  // Sets the alias without the fault seam (model building); the name needs no alias block.
  void SetAliasText(std::string alias);
  // Every attribute, schema attributes first (for the model's picture).
  const AttributeStore& Attributes() const noexcept { return attributes_; }
  const Startup& StartupOf() const noexcept { return *startup_; }
  Document* DocumentOf() const noexcept { return document_; }
  Feature* Father() const noexcept { return father_; }
  // The feature's place among its document's members (Document::PlaceOf tells the place of each).
  std::size_t MemberIndex() const noexcept { return memberIndex_; }
  // memberIndex comes from CheckedNarrow where the document grows (Document::AddMember).
  void SetMembership(Document* document, std::uint32_t memberIndex) noexcept {
    document_ = document;
    memberIndex_ = memberIndex;
  }

  Attribute* Find(std::string_view name) {
    int position = startup_->index.Find(name);
    if (position < 0) position = attributes_.FindAdded(name);
    return position < 0 ? nullptr : &attributes_[static_cast<std::size_t>(position)];
  }
  // The lookup of the contract's operations: a name the feature lacks may be reported.
  Attribute* Find(const char* name) {
    if (!name) return nullptr;
    Attribute* attribute = Find(std::string_view(name));
    if (!attribute) [[unlikely]]
      NoteUnknownAttribute(*this, name);
    return attribute;
  }
  // The attribute that key designates on this feature: the key itself when it is one of this
  // feature's, else the attribute of the key's name. Inline: every operation by key starts with
  // it, and the feature's own keys are told by their exact type and owner, without a call.
  Attribute* Resolve(ZYMISpecAttrKey* key) {
    Attribute* attribute = ZYMExactImplementation<Attribute>(key);
    if (attribute && attribute->Owner() == this) [[likely]]
      return attribute;
    return key ? ResolveByName(key, attribute) : nullptr;
  }
  // From's path for an object that is no feature, null, or a feature given by another interface.
  [[gnu::noinline]] static Feature* FromOtherInterface(ZYMBaseUnknown* object);
  // Resolve's path for a key of another feature or of another implementation.
  [[gnu::noinline]] Attribute* ResolveByName(ZYMISpecAttrKey* key, const Attribute* modelerKey);
  // E_INVALIDARG when the name is taken or the description malformed.
  HRESULT AddAttribute(const AttributeSchema& attribute);
  HRESULT AddPointingRecord(Feature* pointing);
  // The write of SetSpecObject, for the model-building code: value is an embedded feature or null.
  HRESULT WriteFeatureByName(const char* name, Feature* value, int position);
  // Distinct owned features, in attribute order and then element order.
  std::vector<Feature*> ComponentChildren();
  // Drops every link to and from this feature and every external reference it holds; component
  // elements only lose their father. The document teardown's step for each member.
  void UnlinkAll();
  // Drops this feature's outgoing links and external references only (teardown, first pass).
  void DropOutgoingLinks();
  // A removal reads three to four lines of the feature and the lines of its attributes that can
  // hold objects, each a load from main memory in a large model. Asking for them together, before
  // the steps that read them, lets those loads overlap instead of waiting one after another.
  // This asks for the feature's own lines: the removal's (whose first line was read already), and
  // the document's for the members that a run of removals reaches next (withFirst: the first too).
  void PrefetchObjectLines(bool withFirst = false) const noexcept;
  // Asks for the lines of the attributes that can hold objects, once the feature's own are in.
  void PrefetchHoldingAttributes() const noexcept;
  // What a link's write or removal reads of its target: the ZYMISpecObject interface's table pointer (the
  // cast), the document, the father and the reverse index, which lie together in 48 bytes, so in
  // one line or two. A walk over many links asks for them a few targets ahead, so that the loads of
  // targets that are not in the cache overlap instead of coming one after another.
  void PrefetchLinkLines() const noexcept { PrefetchLinkLinesAt(static_cast<const ZYMISpecObject*>(this)); }
  // The same for a value given by its ZYMISpecObject interface, before it is known to be a feature:
  // the lines are asked for at the place a feature's would be (a hint: no memory is read, so an
  // object that is no feature costs nothing but the request, and is refused when its turn comes).
  void PrefetchLinkLinesAt(const ZYMISpecObject* value) const noexcept {
    const char* const first = reinterpret_cast<const char*>(value);
    __builtin_prefetch(first, 1);
    __builtin_prefetch(first + LinkLinesSpan(), 1);
  }

  // The model files read and rebuild every part of a feature's state, around its interfaces.
  friend class ModelFileAccess;

 protected:
  bool OffersInterface(const IID& iid) const override;

  // The consistency check reads both ends of every structure; its test hooks break them.
  friend class ConsistencyCheck;

 private:
  // The read of GetInteger, GetBoolean and ReadIntegerOf, on the attribute found (null: none).
  // Inline: the read is the whole of GetInteger, which then calls nothing but strlen.
  [[gnu::always_inline]] inline int ReadInteger(const Attribute* attribute, int position);
  // The writes of SetInteger, SetReal and SetString and of their forms by key, on the attribute
  // found (null: none): E_INVALIDARG for none or one of another kind.
  [[gnu::always_inline]] inline HRESULT WriteInteger(Attribute* attribute, int value, int position);
  [[gnu::always_inline]] inline HRESULT WriteReal(Attribute* attribute, double value, int position);
  [[gnu::always_inline]] inline HRESULT WriteString(Attribute* attribute, const ZYMUnicodeString& value, int position);
  class PointingRecord;
  struct Rare;  // see rare_
  Rare& MakeRare();
  // The kept notices, the pointing records naming this feature and the features it points at;
  // empty lists for a feature without them.
  const std::vector<Feature*>& KeptNotices() const noexcept;
  const std::vector<std::unique_ptr<PointingRecord>>& PointingRecords() const noexcept;
  const std::vector<Feature*>& PointsAt() const noexcept;
  // The kept notices, and the features this one points at, to change (the block is made if need be).
  std::vector<Feature*>& MutableKeptNotices();
  std::vector<Feature*>& MutablePointsAt();
  // The feature that a pointing record names.
  static Feature* PointingOf(const PointingRecord& record) noexcept;

  // Value writes of the link kinds, shared by the by-name, by-key and shape-modeler entries.
  HRESULT WriteFeature(Attribute* attribute, Feature* value, int position);
  HRESULT InsertFeature(Attribute* attribute, Feature* value, int position);
  HRESULT RemoveFirst(Attribute* attribute, Feature* value);
  HRESULT RemoveAt(Attribute* attribute, int position);
  // kRemoveElements: a list clearing, which removes the component elements not kept;
  // kTakeOut: a value reset, after which they only have no father.
  enum class Clearing { kRemoveElements, kTakeOut };
  HRESULT ClearAttribute(Attribute* attribute, Clearing clearing);
  ZYMListValZYMBaseUnknown_var* ListFeatures(Attribute* attribute);
  // E_INVALIDARG when value may not become a value of attribute (a link, or an attribute
  // reference's feature): a removed feature (in no document), a value of a removed feature's
  // attribute, or, in a component attribute, a feature that would become its own ancestor, that
  // already has another father, or that is its document's part.
  HRESULT CheckLinkValue(const Attribute* attribute, const Feature* value) const;
  // Whether descendant is ancestor or one of the features that ancestor owns, at any depth.
  static bool OwnsOrIs(const Feature* ancestor, const Feature* descendant);

  // Calls visit with the schema attributes at schemaPositions (a list of the start-up's), then
  // with every attribute added at run time, in position order. A walk for one kind of attribute
  // reads only the attributes that may be of that kind; visit still tests the kind.
  template <class Visit>
  void ForEachAttributeAt(const std::vector<std::uint32_t>& schemaPositions, Visit&& visit) {
    for (const std::uint32_t position : schemaPositions) visit(attributes_[position]);
    for (std::size_t position = attributes_.SchemaCount(); position < attributes_.size(); ++position)
      visit(attributes_[position]);
  }

  // Link bookkeeping: the target's reverse index and father.
  void Link(Attribute* attribute, Feature* target);
  void Unlink(Attribute* attribute, Feature* target);
  // Removes every value of attribute that is target (the target is going away; count is how many
  // there are, from its reverse index); no bookkeeping on the target's side.
  static void DropValuesOf(Attribute* attribute, Feature* target, int count);
  // Drops every outgoing link of one attribute and empties it; the distinct targets go to
  // `distinct` when it is given.
  void EmptyLinks(Attribute* attribute, std::vector<Feature*>* distinct = nullptr);
  void DropIncomingLinks();
  // Takes element out of the kept notices (it no longer belongs to this feature), in constant time:
  // the last notice moves into its place.
  void ForgetKept(Feature* element);
  // From the ZYMISpecObject interface to the last byte of the reverse index: the same for every
  // feature (see PrefetchLinkLines).
  std::ptrdiff_t LinkLinesSpan() const noexcept {
    return reinterpret_cast<const char*>(&referrers_) + sizeof(referrers_) - 1 -
           reinterpret_cast<const char*>(static_cast<const ZYMISpecObject*>(this));
  }
  void DropPointing();
  void RemoveFromModel();

  // What walks over many features read of each one (its document and father, whether anything
  // refers to it) comes first, so that it shares the object's first cache lines with the
  // reference count and the interface pointers.
  Document* document_ = nullptr;  // no reference: the document holds this feature
  Feature* father_ = nullptr;     // the owner whose component attributes hold this feature
  ReferrerIndex referrers_;
  std::uint32_t memberIndex_ = 0;
  int ownedSlots_ = 0;  // how many of the father's component values are this feature

  // What a removal reads besides: the start-up, the attributes, the rare block and the flags, so
  // that the name and the UUID, which it does not read, come last.
  const Startup* startup_;     // never null: the catalog keeps it for the life of the process
  AttributeStore attributes_;  // schema attributes first, then those added at run time
  // What few features carry (an alias of their own, kept notices, pointing records), made on first
  // need: most features spend one pointer on it.
  std::unique_ptr<Rare> rare_;
  // The small fields share one word.
  std::uint32_t keptPlace_ = 0;  // this feature's place in its father's kept notices, while keptByFather_
  Role role_;
  bool upToDate_ = false;
  bool keptByFather_ = false;  // this feature is in its father's kept notices
  // The position of the attribute of the last feature write by name: a guess, checked by name.
  // One byte, in the room the flags leave: the first 256 attributes are guessed; a write to one
  // past them looks its name up each time (the same result, one lookup more).
  std::uint8_t lastNamedWrite_ = 0;
  FeatureName name_;
  ZYMUuid uuid_;
};

// The per-feature cost of docs/PLATFORM-BUDGET.md: the fields are ordered for the walks and the
// small ones share a word, so a new field or a reordering shows here first.
static_assert(sizeof(Feature) == 232,
              "the small fields share the word after rare_; a new field or an order that splits them grows every "
              "feature: see docs/PLATFORM-BUDGET.md");

}  // namespace qor::embedded::detail
