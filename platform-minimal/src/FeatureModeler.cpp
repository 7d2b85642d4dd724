// The feature modeler: the start-up catalog, documents, features with their attributes, keys,
// links with their reverse index, owned components, removal.
#include "FeatureModeler.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>

#include "ZYMError.h"

namespace qor::minimal {
namespace {

// --- The catalog. ----------------------------------------------------------------------------------

struct Catalog {
  // Held around each access to startups, since start-ups may be defined and looked up from
  // different threads.
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const Startup>> startups;  // (catalog, type)
};
// The catalog is allocated once and not destroyed, so it can still be used while other static
// objects are being torn down. The language makes the first initialisation thread-safe.
Catalog& TheCatalog() {
  static Catalog* catalog = new Catalog;
  return *catalog;
}

// The shared pointer is copied under the lock, so the start-up stays valid for the caller even if
// the catalog entry is replaced straight afterwards.
std::shared_ptr<const Startup> FindStartup(const std::string& catalog, const std::string& type) {
  Catalog& all = TheCatalog();
  std::lock_guard<std::mutex> lock(all.lock);
  auto found = all.startups.find({catalog, type});
  return found == all.startups.end() ? nullptr : found->second;
}

// The start-ups of a document's part and feature set.
std::shared_ptr<const Startup> BuiltIn(const char* type, const char* list) {
  // These start-ups are not entered in the catalog, so a handler cannot find them by type. Each
  // has a single list attribute whose elements are owned.
  auto startup = std::make_shared<Startup>();
  startup->schema = {.type = type, .attributes = {{list, tk_list, tk_component}}};
  startup->meta = ImplementationMeta(type, "MinimalFeature");
  startup->lineage = {type};
  return startup;
}

// --- Keys. -----------------------------------------------------------------------------------------------

// The key of one attribute; it keeps its feature alive.
class Key final : public Object<ZYMISpecAttrKey> {
 public:
  Key(Feature* feature, std::size_t index)
      : Object(ImplementationMeta("MinimalAttributeKey")), feature(feature), index(index), hold_(feature->Unknown()) {}
  TCKind GetType() const override {
    // The attribute is looked up by index at each call. The index stays right because a feature's
    // attributes are filled in its constructor and none are added or removed later.
    const Attribute& attribute = feature->attributes[index];
    return attribute.IsList() && Damaged("list-key-reports-element") ? attribute.Element() : attribute.schema.type;
  }
  TCKind GetListType() const override { return feature->attributes[index].Element(); }
  // The text belongs to the feature's schema, so it lasts while the feature does; the caller does
  // not free it.
  const char* GetName() const override { return feature->attributes[index].schema.name.c_str(); }

  Feature* feature;
  std::size_t index;

 private:
  // This counted reference is what keeps the raw feature pointer valid. A key therefore still
  // answers after its feature has been removed from the document.
  ZYMBaseUnknown_var hold_;
};

// UUIDs: random (version 4).
ZYMUuid NewUuid() {
  // Each thread has its own generator, seeded on first use, so making UUIDs needs no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  static ZYMUuid shared{};
  if (Damaged("uuid-shared")) return shared;
  ZYMUuid uuid{};
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t bits = random();
    // One 64-bit draw fills eight bytes, lowest byte first, so two draws make the sixteen.
    for (int byte = 0; byte < 8; ++byte) uuid.bytes[half * 8 + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
  }
  // The upper half of byte 6 must be 4, the version: 0xAB becomes 0x4B. The top two bits of byte 8
  // must be 10, the variant: 0xFF becomes 0xBF. The other 122 bits stay random.
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
  return uuid;
}

}  // namespace

ZYMISpecAttrKey* MakeKey(Feature* feature, std::size_t index) { return new Key(feature, index); }

// The cast succeeds only for keys made by MakeKey. Null and other implementations of the interface
// give a null feature, so callers must test the feature before using the index.
std::pair<Feature*, std::size_t> KeyTarget(ZYMISpecAttrKey* key) {
  auto* made = key ? dynamic_cast<Key*>(key) : nullptr;
  return made ? std::pair{made->feature, made->index} : std::pair<Feature*, std::size_t>{nullptr, 0};
}

void DefineStartup(const StartupSchema& schema) {
  if (schema.type.empty()) ZYMThrowError("ZYMErrorBadStartup", "a start-up needs a type");
  auto startup = std::make_shared<Startup>();
  startup->schema = schema;
  startup->lineage = {schema.type};
  const char* base = "MinimalFeature";
  if (!schema.supertype.empty()) {
    // A supertype must already be defined in the same catalog. This lookup takes the catalog's
    // lock itself, so it has to happen before the lock below: a std::mutex must not be locked
    // twice by one thread.
    auto super = FindStartup(schema.catalog, schema.supertype);
    if (!super) ZYMThrowError("ZYMErrorBadStartup", ("unknown supertype " + schema.supertype).c_str());
    // The lineage runs from the type itself to its furthest ancestor. If C has supertype B and B
    // has supertype A, then C gets {C, B, A}. Only the lineage is taken over; the attributes are
    // those of the given schema.
    startup->lineage.insert(startup->lineage.end(), super->lineage.begin(), super->lineage.end());
    base = super->schema.type.c_str();
  }
  startup->meta = ImplementationMeta(schema.type.c_str(), base);
  Catalog& all = TheCatalog();
  std::lock_guard<std::mutex> lock(all.lock);
  // Defining a type again replaces its entry. Features already made keep the old start-up through
  // their own shared pointer.
  all.startups[{schema.catalog, schema.type}] = std::move(startup);
}

Feature* FeatureOf(ZYMBaseUnknown* object) {
  if (!object) return nullptr;
  // Asking for the interface first gives the dynamic cast an object of the right base. The
  // reference is dropped on return, so the result is borrowed and the caller must keep the object
  // alive.
  ZYMISpecObject_var feature(object);
  return feature ? dynamic_cast<Feature*>(feature.get()) : nullptr;
}

ZYMBaseUnknown* PointingRecord::GetPointingObject() const { return pointing_->Unknown(); }

// --- Containers. -----------------------------------------------------------------------------------------

Container::Container() : Object(ImplementationMeta("MinimalContainer")) {}

// The features leave every link, lose their container and are given back.
Container::~Container() {
  // All members are detached before any is released. Detach reaches into other features through
  // links and fathers, so releasing in the same loop could destroy a feature that a later Detach
  // still visits.
  for (Feature* member : members) member->Detach();
  for (Feature* member : members) {
    // A member may outlive the container, for instance through a key, so it must not keep a
    // pointer to it.
    member->container = nullptr;
    member->Unknown()->Release();
  }
}

HRESULT Container::ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& listed) {
  for (Feature* member : members) {
    if (member == part && Damaged("members-without-part")) continue;
    void* out = nullptr;
    // Members that do not offer the interface are left out, and finding none still answers S_OK.
    // The reference taken by the query passes on with the listed pointer.
    if (member->QueryInterface(interfaceName, &out) >= 0 && out) listed.Append(static_cast<ZYMBaseUnknown*>(out));
  }
  return S_OK;
}

ZYMVar<ZYMIPrtPart> Container::GetPart() {
  if (!part || Damaged("container-part-empty")) return ZYMVar<ZYMIPrtPart>();
  return ZYMVar<ZYMIPrtPart>(part->Unknown());
}

Feature* Container::Make(const std::shared_ptr<const Startup>& startup, const std::string& name) {
  std::string given = name;
  if (given.empty()) {
    int number;
    if (Damaged("names-counted-unsafely") && std::this_thread::get_id() != creator) {
      // The count as a cache of the creating thread would keep it: another thread's step is lost.
      number = numbers[startup->schema.type] + 1;
    } else {
      // Numbering is per type and starts at 1, so two unnamed features of type Pad become Pad.1
      // and Pad.2. Given names do not advance the count, and removing a feature does not give its
      // number back.
      number = ++numbers[startup->schema.type];
    }
    given = startup->schema.type + "." + std::to_string(number);
  }
  auto* feature = new Feature(startup, this, given);
  // The reference that comes with the new feature belongs to the container from here on. Drop or
  // the container's destructor gives it back.
  members.push_back(feature);
  return feature;
}

void Container::Drop(Feature* feature) {
  auto found = std::find(members.begin(), members.end(), feature);
  // A feature that is not a member is ignored, so dropping one twice does not release it twice.
  if (found == members.end()) return;
  members.erase(found);
  if (feature == part) part = nullptr;
  feature->container = nullptr;
  // Comes last because it may destroy the feature, after which its fields must not be touched.
  feature->Unknown()->Release();
}

Document CreateDocument(const std::string& partName) {
  // Both start-ups are built on first use and shared by all documents.
  static const auto partStartup = BuiltIn("Part", "FeatureSets");
  static const auto featureSetStartup = BuiltIn("FeatureSet", "Features");
  auto container = ZYMIContainer_var::Adopt(new Container);
  auto* impl = static_cast<Container*>(container.get());
  // The part is made first and so leads the members, which are kept in order of creation; searches
  // through them meet it first.
  Feature* part = impl->Make(partStartup, partName);
  // The flag makes the feature offer ZYMIPrtPart and stops it from being owned by another feature.
  part->isPart = true;
  impl->part = part;
  // The name is given, so the count of its type is not used. The feature set then becomes the
  // first owned element of the part.
  Feature* featureSet = impl->Make(featureSetStartup, "FeatureSet.1");
  featureSet->isFeatureSet = true;
  (void)part->SetSpecObject("FeatureSets", featureSet->AsSpecObject(), 0, false);
  return {container, part->AsSpecObject(), featureSet->AsSpecObject()};
}

}  // namespace qor::minimal

using qor::minimal::Container;
using qor::minimal::Damaged;
using qor::minimal::Feature;
using qor::minimal::FeatureOf;

// --- Start-up handlers. ----------------------------------------------------------------------------------

ZYMOsmSUHandler::ZYMOsmSUHandler(const ZYMUnicodeString& startupType, const ZYMUnicodeString& clientId,
                                 const ZYMUnicodeString& catalogName)
    : startupType_(startupType), clientId_(clientId), catalogName_(catalogName) {}
ZYMOsmSUHandler::~ZYMOsmSUHandler() = default;

HRESULT ZYMOsmSUHandler::Instanciate(ZYMISpecObject_var& instance, ZYMBaseUnknown* destination,
                                     const ZYMUnicodeString& name) {
  instance = nullptr;
  Container* container = nullptr;
  if (ZYMIContainer_var asContainer(destination); asContainer) {
    container = dynamic_cast<Container*>(asContainer.get());
  } else if (Feature* feature = FeatureOf(destination); feature && !Damaged("destination-feature-refused")) {
    container = feature->container;
  }
  if (!container) return E_INVALIDARG;
  // An unknown type or catalog answers E_FAIL, apart from the E_INVALIDARG of a bad destination.
  // In both cases instance stays null.
  auto startup = qor::minimal::FindStartup(catalogName_.Str(), startupType_.Str());
  if (!startup) return E_FAIL;
  instance = container->Make(startup, name.Str())->AsSpecObject();
  return S_OK;
}

ZYMBaseUnknown* ZYMSpecGetFirstObject(ZYMIContainer* container, const IID& interfaceId) {
  auto* impl = container ? dynamic_cast<Container*>(container->GetImpl(0)) : nullptr;
  if (!impl) return nullptr;
  // Members are tried in order of creation, and the first to offer the interface is returned with
  // the reference that the query took. The caller must release it.
  for (Feature* member : impl->members) {
    void* out = nullptr;
    if (member->QueryInterface(interfaceId, &out) >= 0 && out) return static_cast<ZYMBaseUnknown*>(out);
  }
  return nullptr;
}

// The buffer must have room for 37 characters: 32 digits, 4 hyphens and the closing zero.
void ZYMUuid::UUID_to_chaine(char* buffer, unsigned int) const {
  const char* digits = "0123456789abcdef";
  int at = 0;
  for (int byte = 0; byte < 16; ++byte) {
    // Hyphens before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
    // Within a byte the high half comes first, so 0x4B is written as 4b.
    if (byte == 4 || byte == 6 || byte == 8 || byte == 10) buffer[at++] = '-';
    buffer[at++] = digits[bytes[byte] >> 4];
    buffer[at++] = digits[bytes[byte] & 0x0F];
  }
  buffer[at] = '\0';
}

namespace qor::minimal {

// --- Features: class, casts, the feature's own operations. ----------------------------------------------

Feature::Feature(std::shared_ptr<const Startup> startup, Container* owner, std::string name)
    : Object(startup->meta), container(owner), startup_(std::move(startup)), name_(std::move(name)), uuid_(NewUuid()) {
  // The schema's order fixes the attribute indexes that keys rely on. Each attribute starts
  // unassigned and without values.
  for (const AttributeSchema& schema : startup_->schema.attributes) attributes.push_back({schema, false, {}});
}

// Links between features are plain pointers without a reference, so a dying feature must be taken
// out of the others that point to it.
Feature::~Feature() { Detach(); }

bool Feature::Offers(const IID& iid) const {
  if (iid == IID_ZYMIPrtPart) return isPart;
  if (iid == IID_ZYMIGSMAttributes) return startup_->schema.shapeModeler;
  return true;
}

HRESULT Feature::QueryInterface(const IID& iid, void** out) {
  // Answered here because being a feature set depends on this object's flag. The result carries a
  // reference, as from any other successful query.
  if (iid == IID_QORIMoFeatureSet && isFeatureSet) {
    *out = Unknown();
    AddRef();
    return S_OK;
  }
  void* const given = *out;
  const HRESULT result = Object::QueryInterface(iid, out);
  if (result < 0 && Damaged("cast-out-not-cleared")) *out = given;
  return result;
}

HRESULT Feature::QueryInterface(const char* interfaceName, void** out) {
  const HRESULT result = Object::QueryInterface(interfaceName, out);
  if (result < 0 && Damaged("cast-by-name-unknown-answers-self") && !QueryMetaObject(interfaceName)) {
    return QueryInterface(IID_ZYMBaseUnknown, out);
  }
  return result;
}

ZYMVar<ZYMIContainer> Feature::GetFeatContainer() {
  return container ? ZYMVar<ZYMIContainer>(container->Unknown()) : ZYMVar<ZYMIContainer>();
}

// The father is stored without a reference; the caller gets one here and must release it. Null
// means that the feature is not owned.
ZYMISpecObject* Feature::GetFather() {
  if (!father_) return nullptr;
  father_->AddRef();
  return father_;
}

int Feature::IsSubTypeOf(const ZYMUnicodeString& typeName) {
  const auto& lineage = startup_->lineage;
  if (Damaged("type-test-own-type-only")) return lineage.front() == typeName.Str();
  // The lineage starts with the feature's own type, so a feature counts as a subtype of its own
  // type as well as of each ancestor.
  return std::find(lineage.begin(), lineage.end(), typeName.Str()) != lineage.end();
}

HRESULT Feature::GetPointing(ZYMListPtrZYMSpecPointing& records) {
  // The records stay owned by this feature and last only until it is detached; the caller must not
  // free them.
  for (const auto& record : pointing) records.Append(record.get());
  return S_OK;
}

void Feature::KeepElement(const ZYMISpecObject_var& element) {
  // The pointer is kept only for comparison when an attribute is next emptied with its elements
  // leaving the model. It does not keep the element alive.
  if (Feature* kept = FeatureOf(element); kept && !Damaged("keep-notice-ignored")) kept_.insert(kept);
}

HRESULT Feature::Update(const ZYMBaseUnknown_var&) {
  HRESULT result = S_OK;
  // A start-up without an update function counts as updated. A failing function leaves the
  // up-to-date flag as it was.
  if (startup_->schema.update) result = startup_->schema.update(this);
  if (result >= 0 && !Damaged("update-keeps-out-of-date")) upToDate_ = true;
  return result;
}

void Feature::remove(int) { RemoveFromModel(); }

void Feature::GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) {
  // Depth first, each feature before those below it, without recursion.
  std::vector<Feature*> pending = Owned();
  // The next feature is taken from the back, so siblings are pushed in reverse. With A owning A1,
  // and B after A, the stack starts as {B, A}; taking A pushes A1, and the order comes out as A,
  // A1, B.
  std::reverse(pending.begin(), pending.end());
  if (Damaged("descendants-include-self")) pending.push_back(this);
  while (!pending.empty()) {
    Feature* next = pending.back();
    pending.pop_back();
    void* out = nullptr;
    if (next->QueryInterface(interfaceName, &out) >= 0 && out) {
      // Adopt takes over the reference from the query, so none is left over. A feature that does
      // not offer the interface is not listed, but those below it are still visited.
      descendants.Append(ZYMISpecObject_var(ZYMBaseUnknown_var::Adopt(static_cast<ZYMBaseUnknown*>(out))));
    }
    std::vector<Feature*> below = next->Owned();
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
}

ZYMListValZYMBaseUnknown_var* Feature::GetChildList() {
  auto* children = new ZYMListValZYMBaseUnknown_var;
  // Only directly owned features are listed; GetAllChildren goes deeper.
  for (Feature* child : Owned()) children->Append(ZYMBaseUnknown_var(child->Unknown()));
  return children;
}

ZYMListValZYMUnicodeString* Feature::GetIdentificatorList() {
  if (Damaged("identificator-type-first")) return new ZYMListValZYMUnicodeString{startup_->schema.type, name_};
  return new ZYMListValZYMUnicodeString{name_, startup_->schema.type};
}

// The features this one owns, in attribute order, then element order.
std::vector<Feature*> Feature::Owned() {
  std::vector<Feature*> owned;
  for (const Attribute& attribute : attributes) {
    // Plain links are not ownership and are passed over, as are emptied slots below. This keeps
    // the walks over owned features within a tree.
    if (attribute.Element() != tk_component) continue;
    for (const Value& value : attribute.values) {
      if (value.feature) owned.push_back(value.feature);
    }
  }
  return owned;
}

// --- Links, ownership and removal. -------------------------------------------------------------------

// A feature may hold target in slot (null: a new slot) unless target is out of any document,
// or, for an owned element, is this feature, one of its ancestors, owned elsewhere, of another
// document, or the document's part (the root of its tree).
bool Feature::MayHold(const Attribute& attribute, const Value* slot, Feature* target) {
  const bool removedMayLink = Damaged("removed-feature-links");
  if (!container && !removedMayLink) return false;
  if (!target) return true;
  if (!target->container && !removedMayLink) return false;
  // Plain links and attribute references stop here, so they may form cycles, cross documents or
  // point to the part.
  if (attribute.Element() != tk_component) return true;
  // An element already in this slot has a father, so it has to be accepted before the tests below
  // would refuse it.
  if (slot && slot->feature == target) return true;
  if (target->container != container || target->isPart) return false;
  if (target->father_ && !Damaged("second-father-allowed")) return false;
  // The walk starts at this feature, which also rules out owning itself. If A owns B, then B
  // asking to hold A climbs from B to A and is refused; a cycle would make the walks over owned
  // features endless.
  for (Feature* ancestor = this; ancestor; ancestor = ancestor->father_) {
    if (ancestor == target) return false;
  }
  return true;
}

// The slot must be empty beforehand, since its old target is overwritten without being undone.
// MayHold is the caller's duty; nothing is checked here.
void Feature::Hold(const Attribute& attribute, Value& slot, Feature* target) {
  slot.feature = target;
  if (!target) return;
  if (Damaged("link-holds-reference")) target->AddRef();
  const bool owned = attribute.Element() == tk_component;
  if (owned) target->father_ = this;
  // The count is per referring feature: linking the same target from two slots gives 2, and the
  // entry goes only when both are undone.
  if (!owned || !Damaged("owners-not-referrers")) ++target->referrers_[this];
}

// Takes the slot's feature out of it; an owned element loses its father and, with leaveModel,
// leaves the document.
void Feature::Unhold(const Attribute& attribute, Value& slot, bool leaveModel) {
  // The slot is emptied before anything else, so a removal started below no longer finds this link
  // when it searches the referrers' values.
  Feature* target = std::exchange(slot.feature, nullptr);
  if (!target) return;
  if (auto found = target->referrers_.find(this); found != target->referrers_.end() && --found->second == 0) {
    target->referrers_.erase(found);
  }
  if (attribute.Element() == tk_component && target->father_ == this) {
    target->father_ = nullptr;
    // The father is cleared before the removal, which may destroy the target once its container
    // lets it go.
    if (leaveModel && !kept_.count(target)) target->RemoveFromModel();
  }
  if (Damaged("link-holds-reference")) target->Release();
}

void Feature::Detach() {
  // The values of other features that hold this one.
  while (!referrers_.empty()) {
    Feature* referrer = referrers_.begin()->first;
    for (Attribute& attribute : referrer->attributes) {
      // Running from the end keeps the remaining indexes right when an element is erased. A single
      // value keeps its slot, only emptied.
      for (std::size_t index = attribute.values.size(); index-- > 0;) {
        if (attribute.values[index].feature != this) continue;
        referrer->Unhold(attribute, attribute.values[index], false);
        if (attribute.IsList()) attribute.values.erase(attribute.values.begin() + static_cast<long>(index));
      }
    }
    // Makes sure the entry is gone after its values were searched, so the outer loop moves on to
    // the next referrer and ends.
    referrers_.erase(referrer);
  }
  // Its own values.
  for (Attribute& attribute : attributes) {
    // Owned elements lose their father but stay in the document; RemoveFromModel therefore gathers
    // them before it detaches anything.
    for (Value& value : attribute.values) Unhold(attribute, value, false);
  }
  father_ = nullptr;
  for (Feature* pointed : pointsAt) {
    // Pointing is recorded on both sides: the pointed feature owns the record and the pointing one
    // lists its targets. Both sides must be cleared, or a record would name a feature that is
    // gone.
    std::erase_if(pointed->pointing, [this](const auto& record) { return record->pointing_ == this; });
  }
  pointsAt.clear();
  for (const auto& record : pointing) std::erase(record->pointing_->pointsAt, this);
  pointing.clear();
}

void Feature::RemoveFromModel() {
  // A feature already out of its document has nothing left to do, so removing it again is
  // harmless.
  if (!container) return;
  const ZYMBaseUnknown_var keepAlive(Unknown());
  std::vector<Feature*> leaving{this};
  // The list grows while it is walked, hence the index instead of an iterator. If A owns B and C,
  // and B owns D, it becomes A, B, C, D. It must be complete before the first Detach, which
  // empties the values that Owned reads.
  for (std::size_t next = 0; next < leaving.size(); ++next) {
    for (Feature* owned : leaving[next]->Owned()) leaving.push_back(owned);
  }
  // These references keep all the leaving features alive until the end, as Drop gives back the
  // container's reference and others in the list are still to be handled.
  std::vector<ZYMBaseUnknown_var> held(leaving.size());
  for (std::size_t index = 0; index < leaving.size(); ++index)
    held[index] = ZYMBaseUnknown_var(leaving[index]->Unknown());
  // Every link is undone before any feature is dropped, so Detach still finds both ends of each
  // link.
  for (Feature* feature : leaving) feature->Detach();
  if (Damaged("removal-stays-member")) return;
  for (Feature* feature : leaving) {
    if (feature->container) feature->container->Drop(feature);
  }
}

}  // namespace qor::minimal
