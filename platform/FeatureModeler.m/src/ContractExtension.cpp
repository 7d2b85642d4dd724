// The embedded platform's contract extension (ZYMContractExtension.h): the attribute access of its
// own features and their ZYMISpecObject interfaces without a reference, the feature and list reads and the key
// lookup without them, and the scalar writes by key.
#include "ContractExtension.h"

#include <atomic>
#include <typeinfo>

#include "Feature.h"
#include "QOREmbeddedTestHooks.h"

namespace qor::embedded::detail {
namespace {

// Whether the extension is withheld (hooks::WithholdContractExtension).
std::atomic<bool> g_withheld{false};

// The attribute access the extension answered is a feature's own: AttributesOf gives no other.
Feature* FeatureOf(ZYMISpecAttrAccess* attributes) { return static_cast<Feature*>(attributes); }

// The interface I of the feature behind object, for an object that is not known at once as a
// feature.
template <class I>
[[gnu::noinline]] I* InterfaceOfOther(ZYMBaseUnknown* object) {
  Feature* feature = Feature::From(object);
  return feature ? static_cast<I*>(feature) : nullptr;
}

// The interface I of the feature behind object, if any. A feature is told from any of its
// interface pointers by its type's one type_info object (the modeler's, as no other library
// defines the class), without a call; any other object takes the exact type test, out of line.
template <class I>
I* InterfaceOfFeature(ZYMBaseUnknown* object) {
  if (object && &typeid(*object) == &typeid(Feature)) [[likely]]
    return static_cast<Feature*>(dynamic_cast<void*>(object));
  return InterfaceOfOther<I>(object);
}

class EmbeddedContractExtension final : public ZYMContractExtension {
 public:
  ZYMISpecAttrAccess* AttributesOf(ZYMBaseUnknown* object) override {
    return InterfaceOfFeature<ZYMISpecAttrAccess>(object);
  }
  ZYMISpecObject* SpecObjectOf(ZYMBaseUnknown* object) override { return InterfaceOfFeature<ZYMISpecObject>(object); }
  bool ReadInteger(ZYMBaseUnknown* object, const char* name, std::size_t length, int position, int* value) override {
    return Feature::ReadIntegerOf(object, name, length, position, value);
  }
  ZYMIContainer* PeekContainer(ZYMISpecObject* feature) override {
    return static_cast<Feature*>(feature)->PeekContainer();
  }
  ZYMISpecObject* PeekSpecObject(ZYMISpecAttrAccess* attributes, const char* name, int position) override {
    return FeatureOf(attributes)->PeekSpecObject(name, position);
  }
  bool PeekListSpecObject(ZYMISpecAttrAccess* attributes, const char* name,
                          std::vector<ZYMBaseUnknown*>& features) override {
    return FeatureOf(attributes)->PeekListSpecObject(name, features);
  }
  ZYMISpecAttrKey* PeekAttrKey(ZYMISpecAttrAccess* attributes, const char* name, int* kind) override {
    return FeatureOf(attributes)->PeekAttrKey(name, kind);
  }
  HRESULT SetSpecObject(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, const ZYMISpecObject_var& value,
                        int position) override {
    return FeatureOf(attributes)->SetSpecObjectByKey(key, value, position);
  }
  HRESULT AppendSpecObjects(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key,
                            std::span<ZYMISpecObject* const> values) override {
    return FeatureOf(attributes)->AppendSpecObjectsByKey(key, values);
  }
  HRESULT SetInteger(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, int value, int position) override {
    return FeatureOf(attributes)->SetIntegerByKey(key, value, position);
  }
  HRESULT SetReal(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, double value, int position) override {
    return FeatureOf(attributes)->SetRealByKey(key, value, position);
  }
  HRESULT SetString(ZYMISpecAttrAccess* attributes, ZYMISpecAttrKey* key, const ZYMUnicodeString& value,
                    int position) override {
    return FeatureOf(attributes)->SetStringByKey(key, value, position);
  }
};

}  // namespace

ZYMContractExtension* EmbeddedContractExtensionOrNull() {
  static EmbeddedContractExtension extension;
  return g_withheld.load(std::memory_order_acquire) ? nullptr : &extension;
}

}  // namespace qor::embedded::detail

namespace qor::embedded::hooks {

void WithholdContractExtension() { detail::g_withheld.store(true, std::memory_order_release); }

}  // namespace qor::embedded::hooks
