// A container that holds a part and any members a test gives it, for services that walk a part's
// container: null entries, members that are not features, a part with any number of feature sets,
// and a member listing that fails half way.
#pragma once

#include <string_view>
#include <vector>

#include "ZYMError.h"
#include "ZYMMetaClass.h"
#include "ZYMModelInterfaces.h"
#include "ZYMObjectImpl.h"

namespace qor::test {

// A part (ZYMIPrtPart and ZYMIDescendants) whose descendants include `featureSets` feature sets.
class FakePart : public ZYMImplementation<ZYMIPrtPart, ZYMIDescendants> {
 public:
  explicit FakePart(int featureSets)
      : ZYMImplementation(ZYMImplementationMeta("FakePart")), featureSets_(featureSets) {}

  void GetAllChildren(const char* interfaceName, ZYMListValZYMISpecObject_var& descendants) override {
    if (!interfaceName || std::string_view(interfaceName) != "QORIMoFeatureSet") return;
    // Callers count the feature sets; the entries themselves stand for nothing.
    for (int i = 0; i < featureSets_; ++i) descendants.Append(ZYMISpecObject_var());
  }

 private:
  int featureSets_;
};

// A container listing `members` in order (null entries as null entries), each offered entry with
// a reference for the caller, as a container's listing hands them over. With failAfter >= 0 the
// listing of every member raises a platform error after handing over that many entries.
class FakePartContainer : public ZYMImplementation<ZYMIContainer> {
 public:
  FakePartContainer() : ZYMImplementation(ZYMImplementationMeta("FakePartContainer")) {}

  std::vector<ZYMBaseUnknown_var> members;
  int failAfter = -1;

  HRESULT ListMembers(const char* interfaceName, _SEQUENCE_ZYMBaseUnknown_ptr& listed) override {
    const ZYMMetaClass* meta = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
    if (!meta || !meta->GetIID()) return S_OK;
    const bool everyMember = std::string_view(interfaceName) == "ZYMBaseUnknown";
    int handedOver = 0;
    for (const ZYMBaseUnknown_var& member : members) {
      if (everyMember && failAfter >= 0 && handedOver == failAfter) {
        ZYMThrowError("TestError", "the member listing failed");
      }
      void* out = nullptr;
      if (member) member->QueryInterface(*meta->GetIID(), &out);
      if (member && !out) continue;
      listed.Append(static_cast<ZYMBaseUnknown*>(out));
      ++handedOver;
    }
    return S_OK;
  }
};

}  // namespace qor::test
