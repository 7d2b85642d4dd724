// The feature's identity, its ZYMISpecObject operations, aliases, UUIDs, keys and the attributes
// added at run time.
#include "Feature.h"

#include <algorithm>
#include <optional>
#include <random>
#include <typeinfo>
#include <utility>

#include "Document.h"
#include "FeatureSet.h"
#include "ModelerReads.h"
#include "ObjectModel.m/src/CheckedNarrow.h"
#include "QOREmbeddedFaults.h"

namespace qor::embedded::detail {

class Feature::PointingRecord final : public ZYMSpecPointing {
 public:
  explicit PointingRecord(Feature* pointing) : pointing_(pointing) {}
  ZYMBaseUnknown* GetPointingObject() const override { return static_cast<ZYMISpecObject*>(pointing_); }
  Feature* Pointing() const noexcept { return pointing_; }

 private:
  Feature* pointing_;  // no reference: the record is dropped when the pointing feature goes
};

struct Feature::Rare {
  std::optional<std::string> alias;  // none: the alias is the name
  std::vector<Feature*> kept;        // elements noticed by KeepElement since the last clearing
  std::vector<std::unique_ptr<PointingRecord>> pointedBy;
  std::vector<Feature*> pointsAt;  // features whose pointing records name this one
};

namespace {
const std::vector<Feature*> kNoFeatures;
}  // namespace

Feature::Rare& Feature::MakeRare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

const std::vector<Feature*>& Feature::KeptNotices() const noexcept { return rare_ ? rare_->kept : kNoFeatures; }

const std::vector<std::unique_ptr<Feature::PointingRecord>>& Feature::PointingRecords() const noexcept {
  static const std::vector<std::unique_ptr<PointingRecord>> none;
  return rare_ ? rare_->pointedBy : none;
}

const std::vector<Feature*>& Feature::PointsAt() const noexcept { return rare_ ? rare_->pointsAt : kNoFeatures; }

std::vector<Feature*>& Feature::MutableKeptNotices() { return MakeRare().kept; }

std::vector<Feature*>& Feature::MutablePointsAt() { return MakeRare().pointsAt; }

std::string_view Feature::AliasText() const noexcept {
  return rare_ && rare_->alias ? std::string_view(*rare_->alias) : name_.View();
}

Feature* Feature::PointingOf(const PointingRecord& record) noexcept { return record.Pointing(); }

namespace {

// A version 4 (random) UUID.
ZYMUuid RandomUuid() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  ZYMUuid uuid{};
  for (int half = 0; half < 2; ++half) {
    std::uint64_t bits = generator();
    for (int i = 0; i < 8; ++i) uuid.bytes[half * 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

}  // namespace

Feature::Feature(const Startup& startup, FeatureName name, Role role)
    : ZYMImplementation(startup.meta),
      startup_(&startup),
      attributes_(this, startup_->spec.attributes),
      role_(role),
      name_(std::move(name)),
      uuid_(RandomUuid()) {}

// A feature that still has links here was never in a document or outlived it; its links go now.
Feature::~Feature() { UnlinkAll(); }

// Any interface pointer of a feature is told at once by its type's one type_info object (the
// modeler's: no other library defines the class); anything else, an extension of a feature say,
// by the exact type of its implementation object.
Feature* Feature::FromOtherInterface(ZYMBaseUnknown* object) {
  if (!object) return nullptr;
  return ZYMExactImplementation<Feature>(object->GetImpl(0));
}

const char* FeatureDisplayName(ZYMBaseUnknown* object) {
  const Feature* feature = Feature::From(object);
  return feature ? feature->NameCStr() : nullptr;
}

ZYMVar<Feature> Feature::Retain(Feature* feature) { return ZYMVar<Feature>::Retain(feature); }

bool Feature::OffersInterface(const IID& iid) const {
  if (iid == IID_ZYMIGSMAttributes) return startup_->spec.shapeModeler;
  if (iid == IID_ZYMIPrtPart || iid == IID_ZYMIDescendants) return role_ == Role::kPart;
  if (iid == IID_QORIMoFeatureSet) return startup_->isFeatureSet;
  return true;
}

// --- Attributes and keys ---------------------------------------------------------------------

Attribute* Feature::ResolveByName(ZYMISpecAttrKey* key, const Attribute* modelerKey) {
  // A key of another feature: the attribute of the same name, read without counting an operation.
  return modelerKey ? Find(std::string_view(modelerKey->Name())) : Find(key->GetName());
}

HRESULT Feature::AddAttribute(const AttributeSchema& attribute) {
  if (!IsValidAttribute(attribute) || Find(std::string_view(attribute.name))) return E_INVALIDARG;
  attributes_.Add(this, attribute);
  return S_OK;
}

ZYMISpecAttrKey* Feature::GetAttrKey(const char* name) {
  qor::embedded::FaultPoint(false);
  Attribute* attribute = Find(name);
  if (!attribute) return nullptr;
  CoreAddRef();  // the key's reference: a key shares the count of its feature, this one
  return attribute;
}

ZYMISpecAttrKey* Feature::PeekAttrKey(const char* name, int* kind) {
  qor::embedded::FaultPoint(false);
  Attribute* attribute = Find(name);
  if (!attribute) return nullptr;
  *kind = attribute->AccessKind();
  return attribute;
}

int Feature::GetAttrKind(ZYMISpecAttrKey* key) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Resolve(key);
  return attribute ? attribute->AccessKind() : 0;
}

bool Feature::IsValueAssigned(ZYMISpecAttrKey* key) {
  qor::embedded::FaultPoint(false);
  const Attribute* attribute = Resolve(key);
  return attribute && attribute->Assigned();
}

// --- ZYMISpecObject ----------------------------------------------------------------------------

// A document is a container always: a new reference, no cast (and, through the final class, no
// call through the interface's table).
ZYMVar<ZYMIContainer> Feature::GetFeatContainer() {
  qor::embedded::FaultPoint(false);
  if (!document_) return {};
  document_->AddRef();
  return ZYMVar<ZYMIContainer>::Adopt(document_);
}

ZYMIContainer* Feature::PeekContainer() {
  qor::embedded::FaultPoint(false);
  return document_;
}

ZYMISpecObject* Feature::GetFather() {
  qor::embedded::FaultPoint(false);
  if (!father_) return nullptr;
  father_->AddRef();
  return father_;
}

ZYMUnicodeString Feature::GetDisplayName() {
  qor::embedded::FaultPoint(false);
  return ZYMUnicodeString(name_.View());
}

int Feature::IsSubTypeOf(const ZYMUnicodeString& typeName) {
  qor::embedded::FaultPoint(false);
  return ClassMeta()->IsAKindOf(typeName.CastToCharPtr()) ? 1 : 0;
}

HRESULT Feature::GetPointing(ZYMListPtrZYMSpecPointing& records) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  for (const auto& record : PointingRecords()) records.Append(record.get());
  return S_OK;
}

HRESULT Feature::AddPointingRecord(Feature* pointing) {
  if (!pointing) return E_INVALIDARG;
  MakeRare().pointedBy.push_back(std::make_unique<PointingRecord>(pointing));
  pointing->MakeRare().pointsAt.push_back(this);
  return S_OK;
}

// Both directions of every pointing record that names or holds this feature.
void Feature::DropPointing() {
  if (!rare_) return;
  for (const auto& record : rare_->pointedBy) {
    auto& targets = record->Pointing()->rare_->pointsAt;
    if (auto found = std::find(targets.begin(), targets.end(), this); found != targets.end()) targets.erase(found);
  }
  rare_->pointedBy.clear();
  for (Feature* target : rare_->pointsAt) {
    auto& records = target->rare_->pointedBy;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [this](const auto& record) { return record->Pointing() == this; }),
                  records.end());
  }
  rare_->pointsAt.clear();
}

void Feature::KeepElement(const ZYMISpecObject_var& element) {
  qor::embedded::FaultPoint(false);
  Feature* kept = From(element.get());
  // Only an element that this feature owns can survive one of its clearings.
  if (!kept || kept->father_ != this || kept->keptByFather_) return;
  std::vector<Feature*>& notices = MakeRare().kept;
  const auto place = CheckedNarrow<std::uint32_t>(notices.size(), "a feature keeps fewer than 2^32 notices");
  notices.push_back(kept);
  kept->keptPlace_ = place;
  kept->keptByFather_ = true;
}

HRESULT Feature::Update(const ZYMBaseUnknown_var&) {
  if (const HRESULT fault = qor::embedded::FaultPoint(true); fault != S_OK) return fault;
  // The catalog keeps the start-up even if its type is redefined meanwhile.
  const Startup* startup = startup_;
  ZYMVar<Feature> self = Retain(this);
  HRESULT result = S_OK;
  if (startup->spec.update) result = startup->spec.update(static_cast<ZYMISpecObject*>(this));
  if (ZYMSucceeded(result)) upToDate_ = true;
  return result;
}

bool Feature::IsUpToDate(const ZYMBaseUnknown_var&) {
  qor::embedded::FaultPoint(false);
  return upToDate_;
}

void Feature::SetUpToDate(bool upToDate) {
  qor::embedded::FaultPoint(false);
  upToDate_ = upToDate;
}

// --- ZYMIAlias, ZYMIUuid, LifeCycleObject ---------------------------------------------------------

ZYMUnicodeString Feature::GetAlias() {
  qor::embedded::FaultPoint(false);
  return ZYMUnicodeString(AliasText());
}

void Feature::SetAlias(const ZYMUnicodeString& alias) {
  qor::embedded::FaultPoint(false);
  MakeRare().alias = alias.Str();
}

void Feature::SetAliasText(std::string alias) {
  if (!rare_ && alias == name_.View()) return;
  MakeRare().alias = std::move(alias);
}

const ZYMUuid* Feature::GetUuid() {
  qor::embedded::FaultPoint(false);
  return &uuid_;
}

void Feature::remove(int) {
  qor::embedded::FaultPoint(false);
  ZYMVar<Feature> self = Retain(this);  // the document's reference may be the last one
  RemoveFromModel();
}

// --- ZYMIDescendants and component children ----------------------------------------------------

std::vector<Feature*> Feature::ComponentChildren() {
  std::vector<Feature*> children;
  // A child held in one slot only is met once; only children held twice are looked up.
  FeatureSet heldTwice;
  auto add = [&children, &heldTwice](Feature* child) {
    if (!child) return;
    if (child->ownedSlots_ > 1 && !heldTwice.Insert(child)) return;
    children.push_back(child);
  };
  ForEachAttributeAt(startup_->componentPositions, [&add](const Attribute& attribute) {
    if (!attribute.IsComponent()) return;
    if (attribute.IsList()) {
      for (Feature* child : attribute.Value<ListOf<Feature*>>()) add(child);
    } else {
      add(attribute.Value<Feature*>());
    }
  });
  return children;
}

void Feature::GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) {
  qor::embedded::FaultPoint(false);
  const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
  if (!meta || !meta->GetIID()) return;
  const IID& iid = *meta->GetIID();
  // Depth first, each descendant before its own children. Ownership has no cycles, so every
  // descendant is reached once through its one father.
  std::vector<Feature*> pending = ComponentChildren();
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    Feature* next = pending.back();
    pending.pop_back();
    if (ZYMBaseUnknown_var::Query(next->Identity(), iid)) {
      descendants.Append(ZYMISpecObject_var(static_cast<ZYMISpecObject*>(next)));
    }
    std::vector<Feature*> children = next->ComponentChildren();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace qor::embedded::detail
