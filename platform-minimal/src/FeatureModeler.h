// The feature modeler's objects: start-ups, documents (containers), features and attribute keys.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Object.h"
#include "QORMinimalPlatform.h"

// The feature set's interface (a name and an IID; it has the root's operations only).
extern const IID IID_QORIMoFeatureSet;

namespace qor::minimal {

class Feature;
class Container;

// A start-up as the catalog keeps it: its schema, its class, and its type with every supertype.
struct Startup {
  StartupSchema schema;
  const ZYMMetaClass* meta = nullptr;
  std::vector<std::string> lineage;
};

// One value of an attribute; which member counts depends on the attribute's element type.
struct Value {
  long long integer = 0;
  double real = 0.0;
  std::string text;                 // a string, or an attribute reference's attribute name
  Feature* feature = nullptr;       // a link or an owned element (no reference)
  ZYMBaseUnknown_var external;      // an external object (one reference)
  std::vector<std::uint8_t> bytes;  // an octet list
};

struct Attribute {
  AttributeSchema schema;
  bool assigned = false;
  std::vector<Value> values;  // a single value has at most one
  bool IsList() const { return schema.type == tk_list; }
  TCKind Element() const { return IsList() ? schema.elementType : schema.type; }
};

// A pointing record: a feature of another document that points at the record's owner.
class PointingRecord : public ZYMSpecPointing {
 public:
  explicit PointingRecord(Feature* pointing) : pointing_(pointing) {}
  ZYMBaseUnknown* GetPointingObject() const override;
  Feature* pointing_;
};

// A document's container: owns its features (one reference each).
class Container final : public Object<ZYMIContainer, ZYMIPrtContainer> {
 public:
  Container();
  ~Container() override;
  HRESULT ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& members) override;
  ZYMVar<ZYMIPrtPart> GetPart() override;

  ZYMBaseUnknown* Unknown() { return Self(); }
  // Makes a feature of startup as a member; the container keeps the creation's reference.
  Feature* Make(const std::shared_ptr<const Startup>& startup, const std::string& name);
  // Takes feature out of the members, giving the container's reference back.
  void Drop(Feature* feature);

  std::vector<Feature*> members;
  std::thread::id creator = std::this_thread::get_id();  // read only by a damaged build
  Feature* part = nullptr;
  std::map<std::string, int> numbers;  // the last number given to each type
};

// A feature: attributes, father, name, alias, UUID, type, and the reverse index of the features
// whose values hold it.
class Feature final : public Object<ZYMISpecObject, ZYMISpecAttrAccess, LifeCycleObject, ZYMIAlias, ZYMIUuid,
                                    ZYMIDescendants, ZYMINavigateObject, ZYMIPrtPart, ZYMIGSMAttributes> {
 public:
  Feature(std::shared_ptr<const Startup> startup, Container* container, std::string name);
  ~Feature() override;

  // ZYMBaseUnknown: also answers the feature set's interface for a feature set.
  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT QueryInterface(const char* interfaceName, void** out) override;

  // ZYMISpecObject.
  ZYMVar<ZYMIContainer> GetFeatContainer() override;
  ZYMISpecObject* GetFather() override;
  ZYMUnicodeString GetDisplayName() override { return ZYMUnicodeString(name_); }
  int IsSubTypeOf(const ZYMUnicodeString& typeName) override;
  HRESULT GetPointing(ZYMListPtrZYMSpecPointing& records) override;
  void KeepElement(const ZYMISpecObject_var& element) override;
  HRESULT Update(const ZYMBaseUnknown_var& selector) override;
  bool IsUpToDate(const ZYMBaseUnknown_var&) override { return upToDate_; }
  void SetUpToDate(bool upToDate) override { upToDate_ = upToDate; }

  // ZYMISpecAttrAccess.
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
  ZYMISpecObject* GetSpecObject(const char* name, int position) override;
  ZYMListValZYMBaseUnknown_var* GetListSpecObject(const char* name, int flags) override;
  ZYMListValZYMBaseUnknown_var* GetListSpecObject(ZYMISpecAttrKey* key, int flags) override;
  HRESULT SetSpecObject(const char* name, const ZYMISpecObject_var& value, int position, bool keepPrevious) override;
  HRESULT Unset(const char* name) override;
  HRESULT Unset(ZYMISpecAttrKey* key) override;
  HRESULT RemoveSpecObject(const char* name, const ZYMISpecObject_var& value) override;
  HRESULT InsertSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) override;
  int MoveSpecObject(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int position) override;
  HRESULT SetExternalObject(const char* name, const ZYMVar<ZYMILinkableObject>& value, int position,
                            bool keepPrevious) override;
  HRESULT GetExternalObject(ZYMISpecAttrKey* key, int flags, ZYMBaseUnknown** out, int position) override;
  HRESULT UnsetExternalLink(ZYMISpecAttrKey* key, int flags) override;
  HRESULT SetAttributeReference(const char* name, const ZYMISpecObject_var& value, const char* valueAttributeName,
                                int position) override;
  const char* GetAttributeReference(const char* name, ZYMISpecObject_var& out, int position) override;
  ZYMListValZYMBaseUnknown_var* ListReferrers(const IID& interfaceId, int flags, int depth) override;

  // LifeCycleObject.
  void remove(int flags) override;
  // ZYMIAlias.
  ZYMUnicodeString GetAlias() override { return ZYMUnicodeString(alias_); }
  void SetAlias(const ZYMUnicodeString& alias) override { alias_ = alias.Str(); }
  // ZYMIUuid.
  const ZYMUuid* GetUuid() override { return &uuid_; }
  // ZYMIDescendants.
  void GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) override;
  // ZYMINavigateObject.
  ZYMListValZYMBaseUnknown_var* GetChildList() override;
  ZYMListValZYMUnicodeString* GetIdentificatorList() override;
  // ZYMIGSMAttributes.
  HRESULT SetFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value, int index) override;
  HRESULT Clear(ZYMISpecAttrKey* key) override;
  HRESULT RemoveFeature(ZYMISpecAttrKey* key, const ZYMISpecObject_var& value) override;

  ZYMBaseUnknown* Unknown() { return Self(); }
  ZYMISpecObject* AsSpecObject() { return this; }
  // Takes the feature out of every value that holds it and drops its own values: it leaves the
  // links of the model (its container stays).
  void Detach();
  // Removes the feature and the features it owns from the document.
  void RemoveFromModel();

  Container* container = nullptr;
  bool isPart = false;
  bool isFeatureSet = false;
  std::vector<Attribute> attributes;
  std::vector<std::unique_ptr<PointingRecord>> pointing;
  std::vector<Feature*> pointsAt;  // the features whose records name this one

 protected:
  bool Offers(const IID& iid) const override;

 private:
  Attribute* Find(const char* name);
  Attribute* FromKey(ZYMISpecAttrKey* key);
  template <class Assign>
  HRESULT Write(const char* name, int position, bool (*accepts)(TCKind), Assign assign);
  const Value* Read(const char* name, int position, bool (*accepts)(TCKind));
  HRESULT WriteFeature(Attribute& attribute, int position, ZYMBaseUnknown* value, bool insert = false);
  bool MayHold(const Attribute& attribute, const Value* slot, Feature* target);
  void Hold(const Attribute& attribute, Value& slot, Feature* target);
  void Unhold(const Attribute& attribute, Value& slot, bool leaveModel);
  HRESULT Empty(Attribute& attribute, bool ownedLeaveModel);
  std::vector<Feature*> Owned();

  std::shared_ptr<const Startup> startup_;
  std::string name_;
  std::string alias_;
  Feature* father_ = nullptr;
  std::unordered_map<Feature*, int> referrers_;  // feature -> values of it that hold this one
  std::set<Feature*> kept_;
  ZYMUuid uuid_{};
  bool upToDate_ = true;
};

// A new key of the feature's attribute at index, and the feature and index a key of this
// platform designates ({null, 0} for any other object).
ZYMISpecAttrKey* MakeKey(Feature* feature, std::size_t index);
std::pair<Feature*, std::size_t> KeyTarget(ZYMISpecAttrKey* key);

// The feature behind an interface pointer of one, or null.
Feature* FeatureOf(ZYMBaseUnknown* object);

}  // namespace qor::minimal
