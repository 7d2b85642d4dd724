// The optional contract extension (ZYMContractExtension.h), for a platform that offers it: each
// step gives what the contract's own step gives, with the references the extension promises. The
// tests are registered only when the platform answers ZYMGetContractExtension with an extension, so
// a platform without it runs the kit as before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ConformanceFixture.h"
#include "ZYMContractExtension.h"
#include "ZYMModelInterfaces.h"

// Weak: a platform without the extension does not define it.
[[gnu::weak]] ZYMContractExtension* ZYMGetContractExtension(unsigned revision);

namespace qor::conformance {
namespace {

// The fixture of the extension's tests, whose bodies are plain functions (the tests are registered
// at run time).
class ContractExtension : public ConformanceTest {
 public:
  using ConformanceTest::Create;
  using ConformanceTest::document;
  ZYMContractExtension* extension = ZYMGetContractExtension(kZYMContractExtensionRevision);
};

// The table is offered for the revision of the header the platform was built with, the same one
// every time, and for no other: a caller built from another revision must get null, not a table
// whose slots it would misread.
void OnlyTheBuiltRevisionIsOffered(ContractExtension& test) {
  EXPECT_EQ(ZYMGetContractExtension(kZYMContractExtensionRevision), test.extension);
  for (const unsigned other : {0U, kZYMContractExtensionRevision - 1, kZYMContractExtensionRevision + 1, ~0U}) {
    if (other == kZYMContractExtensionRevision) continue;
    EXPECT_EQ(ZYMGetContractExtension(other), nullptr) << "revision " << other;
  }
}

// AttributesOf gives the very interface the cast gives, and takes no reference.
void AttributesAreTheCastsWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecAttrAccess_var cast = AttributesOf(pad);
  const ULONG before = ReferenceCount(pad);
  ZYMISpecAttrAccess* borrowed = test.extension->AttributesOf(pad);
  EXPECT_EQ(ReferenceCount(pad), before);
  ASSERT_TRUE(borrowed);
  EXPECT_EQ(borrowed, cast.get());
  // Asked through another interface of the same feature: the same attribute access.
  EXPECT_EQ(test.extension->AttributesOf(cast), cast.get());
  EXPECT_EQ(test.extension->AttributesOf(nullptr), nullptr);
}

// SpecObjectOf gives the very interface the cast to ZYMISpecObject gives, from any interface of
// the feature, and takes no reference.
void SpecObjectsAreTheCastsWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  const ULONG before = ReferenceCount(pad);
  for (ZYMBaseUnknown* object :
       {static_cast<ZYMBaseUnknown*>(pad.get()), static_cast<ZYMBaseUnknown*>(attributes.get())}) {
    EXPECT_EQ(test.extension->SpecObjectOf(object), pad.get());
    EXPECT_EQ(ReferenceCount(pad), before);
  }
  EXPECT_EQ(test.extension->SpecObjectOf(nullptr), nullptr);
}

// PeekSpecObject gives the feature GetSpecObject gives, at every position, without a reference.
void PeekedFeaturesAreTheReadsWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecObject_var first = test.Create(kPad);
  ZYMISpecObject_var second = test.Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Profile", first, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Links", first, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Links", second, 0, false), S_OK);
  ZYMISpecAttrAccess* borrowed = test.extension->AttributesOf(pad);
  ASSERT_TRUE(borrowed);
  struct Case {
    const char* name;
    int position;
  };
  for (const Case& at : {Case{"Profile", 0}, Case{"Links", 1}, Case{"Links", 2}, Case{"Links", 3}, Case{"Count", 0},
                         Case{"NoSuch", 0}}) {
    SCOPED_TRACE(::testing::Message() << at.name << " at " << at.position);
    const auto read = ZYMISpecObject_var::Adopt(attributes->GetSpecObject(at.name, at.position));
    const ULONG firstBefore = ReferenceCount(first);
    const ULONG secondBefore = ReferenceCount(second);
    EXPECT_EQ(test.extension->PeekSpecObject(borrowed, at.name, at.position), read.get());
    EXPECT_EQ(ReferenceCount(first), firstBefore);
    EXPECT_EQ(ReferenceCount(second), secondBefore);
  }
}

// PeekListSpecObject gives the pointers GetListSpecObject gives, without a reference, and no list
// where it gives none; the features stay in the document (held by more than the test) when a link
// list is cleared, and when an owning list whose elements were kept is cleared.
void PeekedListsAreTheReadsWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecObject_var first = test.Create(kPad);
  ZYMISpecObject_var second = test.Create(kPad);
  ZYMISpecObject_var child = test.Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Profile", first, 0, false), S_OK);
  for (ZYMISpecObject* link : {first.get(), second.get(), first.get()})
    ASSERT_EQ(attributes->SetSpecObject("Links", link, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Children", child, 0, false), S_OK);
  ZYMISpecAttrAccess* borrowed = test.extension->AttributesOf(pad);
  ASSERT_TRUE(borrowed);
  for (const char* name : {"Profile", "Links", "Children", "Count", "NoSuch"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> read(attributes->GetListSpecObject(name, 0));
    const ULONG firstBefore = ReferenceCount(first);
    std::vector<ZYMBaseUnknown*> peeked{pad.get()};  // replaced, not appended to
    EXPECT_EQ(test.extension->PeekListSpecObject(borrowed, name, peeked), read != nullptr);
    EXPECT_EQ(ReferenceCount(first), firstBefore);
    std::vector<ZYMBaseUnknown*> expected;
    if (read) {
      for (const ZYMBaseUnknown_var& element : *read) expected.push_back(element.get());
    }
    EXPECT_EQ(peeked, expected);
  }
  const ULONG held = 1;  // the test's own handle
  ASSERT_EQ(attributes->RemoveAllListElements("Links"), S_OK);
  EXPECT_GT(ReferenceCount(second), held);
  pad->KeepElement(child);
  ASSERT_EQ(attributes->RemoveAllListElements("Children"), S_OK);
  EXPECT_GT(ReferenceCount(child), held);
}

// ReadInteger reads what GetInteger reads, for every attribute, position and missing name, without
// a reference; an object that is no feature is not served, and its value is left as it was.
void IntegersReadInOneStepAreTheReadsByName(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetInteger("Count", 17, 0), S_OK);
  ASSERT_EQ(attributes->SetInteger("Values", 4, 0), S_OK);
  ASSERT_EQ(attributes->SetInteger("Values", 9, 0), S_OK);
  ASSERT_EQ(attributes->SetReal("Length", 2.5, 0), S_OK);
  const ULONG before = ReferenceCount(pad);
  for (const std::string_view name : {"Count", "Values", "Length", "Flag", "NoSuch", "Coun"}) {
    for (const int position : {0, 1, 2, 3, -1}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(position));
      const std::string text(name);
      int value = -7;
      for (ZYMBaseUnknown* object :
           {static_cast<ZYMBaseUnknown*>(pad.get()), static_cast<ZYMBaseUnknown*>(attributes.get())}) {
        EXPECT_TRUE(test.extension->ReadInteger(object, text.c_str(), text.size(), position, &value));
        EXPECT_EQ(value, attributes->GetInteger(text.c_str(), position));
      }
    }
  }
  EXPECT_EQ(ReferenceCount(pad), before);
  int untouched = -7;
  EXPECT_FALSE(test.extension->ReadInteger(test.document.container, "Count", 5, 0, &untouched));
  EXPECT_FALSE(test.extension->ReadInteger(nullptr, "Count", 5, 0, &untouched));
  EXPECT_EQ(untouched, -7);
}

// PeekContainer gives the container GetFeatContainer gives, without a reference, and none once
// the feature is taken out of its document.
void PeekedContainersAreTheContainersWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecObject* borrowed = test.extension->SpecObjectOf(pad);
  ASSERT_TRUE(borrowed);
  ZYMIContainer_var container = pad->GetFeatContainer();
  ASSERT_TRUE(container);
  const ULONG before = ReferenceCount(container);
  ZYMIContainer* peeked = test.extension->PeekContainer(borrowed);
  EXPECT_EQ(ReferenceCount(container), before);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(peeked, container.get()));
  LifeCycleObject_var lifeCycle(pad);
  ASSERT_TRUE(lifeCycle);
  lifeCycle->remove(0);
  EXPECT_EQ(test.extension->PeekContainer(borrowed), nullptr);
}

// PeekAttrKey finds the key GetAttrKey finds, with the kind GetAttrKind gives for it, without a
// reference; a name the feature lacks gives none and leaves the kind as it was. The key serves
// the writes by key as the counted one does.
void PeekedKeysAreTheLookupsWithoutAReference(ContractExtension& test) {
  ZYMISpecObject_var pad = test.Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ZYMISpecAttrAccess* borrowed = test.extension->AttributesOf(pad);
  ASSERT_TRUE(borrowed);
  for (const char* name : {"Count", "Guarded", "Length", "Links"}) {
    SCOPED_TRACE(name);
    ZYMISpecAttrKey_var counted = KeyOf(pad, name);
    ASSERT_TRUE(counted);
    const ULONG before = ReferenceCount(pad);
    int kind = -1;
    ZYMISpecAttrKey* peeked = test.extension->PeekAttrKey(borrowed, name, &kind);
    EXPECT_EQ(ReferenceCount(pad), before);
    ASSERT_TRUE(peeked);
    EXPECT_STREQ(peeked->GetName(), name);
    EXPECT_EQ(peeked->GetType(), counted->GetType());
    EXPECT_EQ(kind, attributes->GetAttrKind(counted));
    EXPECT_EQ(attributes->GetAttrKind(peeked), kind);
  }
  int kind = 5;
  EXPECT_EQ(test.extension->PeekAttrKey(borrowed, "NoSuch", &kind), nullptr);
  EXPECT_EQ(kind, 5);
  int countKind = -1;
  ZYMISpecAttrKey* count = test.extension->PeekAttrKey(borrowed, "Count", &countKind);
  ASSERT_TRUE(count);
  EXPECT_EQ(test.extension->SetInteger(borrowed, count, 41, 0), S_OK);
  EXPECT_EQ(attributes->GetInteger("Count", 0), 41);
}

// The writes by key answer and change what the writes by name do, refusals included.
void WritesByKeyAreTheWritesByName(ContractExtension& test) {
  ZYMISpecObject_var byName = test.Create(kPad);
  ZYMISpecObject_var byKey = test.Create(kPad);
  ZYMISpecAttrAccess_var named = AttributesOf(byName);
  ZYMISpecAttrAccess* keyed = test.extension->AttributesOf(byKey);
  ASSERT_TRUE(named && keyed);
  ZYMContractExtension& steps = *test.extension;
  ZYMISpecObject_var target = test.Create(kPad);
  for (const char* name : {"Count", "Length", "Flag", "Label", "Values", "Profile", "Links"}) {
    SCOPED_TRACE(name);
    ZYMISpecAttrKey_var key = KeyOf(byKey, name);
    ASSERT_TRUE(key);
    const ULONG before = ReferenceCount(byKey);
    EXPECT_EQ(steps.SetInteger(keyed, key, 7, 0), named->SetInteger(name, 7, 0));
    EXPECT_EQ(steps.SetInteger(keyed, key, 3, 5), named->SetInteger(name, 3, 5));
    EXPECT_EQ(steps.SetReal(keyed, key, 2.5, 0), named->SetReal(name, 2.5, 0));
    EXPECT_EQ(steps.SetString(keyed, key, "text", 0), named->SetString(name, "text", 0));
    EXPECT_EQ(steps.SetSpecObject(keyed, key, target, 0), named->SetSpecObject(name, target, 0, false));
    EXPECT_EQ(steps.SetSpecObject(keyed, key, target, 0), named->SetSpecObject(name, target, 0, false));
    EXPECT_EQ(steps.SetSpecObject(keyed, key, target, 9), named->SetSpecObject(name, target, 9, false));
    EXPECT_EQ(ReferenceCount(byKey), before);
    const auto keyedLink = ZYMISpecObject_var::Adopt(keyed->GetSpecObject(name, 0));
    const auto namedLink = ZYMISpecObject_var::Adopt(named->GetSpecObject(name, 0));
    EXPECT_EQ(!!keyedLink, !!namedLink);
    EXPECT_EQ(keyed->GetInteger(name, 0), named->GetInteger(name, 0));
    EXPECT_EQ(keyed->GetReal(name, 0), named->GetReal(name, 0));
    EXPECT_EQ(keyed->GetString(name, 0).View(), named->GetString(name, 0).View());
    EXPECT_EQ(keyed->GetListSize(name), named->GetListSize(name));
  }
  EXPECT_EQ(keyed->GetInteger("Flag", 0), 1);  // a boolean takes the integer as the write by name does
}

// AppendSpecObjects answers and changes what SetSpecObject(..., 0) of each value in turn does, up
// to the first that fails: a link list takes every value, null included; an owning list refuses
// its owner half way and keeps the values before it; a single value keeps the last; an attribute of
// no features refuses the first. Each side has features of its own (an owning list takes an
// element from no other owner), compared by their places.
void AppendedListsAreTheWritesOneByOne(ContractExtension& test) {
  ZYMContractExtension& steps = *test.extension;
  struct Side {
    ZYMISpecObject_var owner;
    std::vector<ZYMISpecObject_var> targets;
    // The place of a feature among the side's values: its owner 0, its targets from 1, null -1.
    int PlaceOf(ZYMBaseUnknown* feature) const {
      if (!feature) return -1;
      if (ZYMBaseUnknown_var::equal_to(feature, owner.get())) return 0;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (ZYMBaseUnknown_var::equal_to(feature, targets[i].get())) return static_cast<int>(i) + 1;
      }
      return -2;
    }
    std::vector<ZYMISpecObject*> Values() const {
      return {targets[0].get(), nullptr, targets[1].get(), owner.get(), targets[0].get()};
    }
  };
  for (const char* name : {"Links", "Children", "Profile", "Count"}) {
    SCOPED_TRACE(name);
    const auto make = [&test] { return Side{test.Create(kPad), {test.Create(kPad), test.Create(kPad)}}; };
    const Side one = make();
    const Side all = make();
    ZYMISpecAttrAccess* oneAttributes = steps.AttributesOf(one.owner);
    ZYMISpecAttrAccess* allAttributes = steps.AttributesOf(all.owner);
    ZYMISpecAttrKey_var oneKey = KeyOf(one.owner, name);
    ZYMISpecAttrKey_var allKey = KeyOf(all.owner, name);
    ASSERT_TRUE(oneAttributes && allAttributes && oneKey && allKey);

    HRESULT oneByOne = S_OK;
    for (ZYMISpecObject* value : one.Values()) {
      if (const HRESULT written = steps.SetSpecObject(oneAttributes, oneKey, value, 0); ZYMFailed(written)) {
        oneByOne = written;
        break;
      }
    }
    EXPECT_EQ(steps.AppendSpecObjects(allAttributes, allKey, {}), S_OK);
    EXPECT_EQ(steps.AppendSpecObjects(allAttributes, allKey, all.Values()), oneByOne);

    std::unique_ptr<ZYMListValZYMBaseUnknown_var> oneList(oneAttributes->GetListSpecObject(name, 0));
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> allList(allAttributes->GetListSpecObject(name, 0));
    ASSERT_EQ(!!oneList, !!allList);
    std::vector<int> onePlaces;
    std::vector<int> allPlaces;
    if (oneList) {
      for (const ZYMBaseUnknown_var& element : *oneList) onePlaces.push_back(one.PlaceOf(element.get()));
      for (const ZYMBaseUnknown_var& element : *allList) allPlaces.push_back(all.PlaceOf(element.get()));
    }
    oneList.reset();
    allList.reset();
    EXPECT_EQ(allPlaces, onePlaces);
    for (std::size_t i = 0; i < one.targets.size(); ++i) {
      EXPECT_EQ(ReferenceCount(all.targets[i]), ReferenceCount(one.targets[i])) << "target " << i + 1;
      const auto oneFather = ZYMISpecObject_var::Adopt(one.targets[i]->GetFather());
      const auto allFather = ZYMISpecObject_var::Adopt(all.targets[i]->GetFather());
      EXPECT_EQ(all.PlaceOf(allFather.get()), one.PlaceOf(oneFather.get())) << "target " << i + 1;
    }
    EXPECT_EQ(ReferenceCount(all.owner), ReferenceCount(one.owner));
  }
}

}  // namespace

// Registers the tests when the platform offers the extension.
void RegisterContractExtensionTests() {
  if (&ZYMGetContractExtension == nullptr || ZYMGetContractExtension(kZYMContractExtensionRevision) == nullptr) return;
  using Body = void (*)(ContractExtension&);
  struct Named {
    const char* name;
    Body body;
    int line;
  };
  for (const Named& test :
       {Named{"AttributesAreTheCastsWithoutAReference", &AttributesAreTheCastsWithoutAReference, __LINE__},
        Named{"OnlyTheBuiltRevisionIsOffered", &OnlyTheBuiltRevisionIsOffered, __LINE__},
        Named{"SpecObjectsAreTheCastsWithoutAReference", &SpecObjectsAreTheCastsWithoutAReference, __LINE__},
        Named{"PeekedFeaturesAreTheReadsWithoutAReference", &PeekedFeaturesAreTheReadsWithoutAReference, __LINE__},
        Named{"PeekedListsAreTheReadsWithoutAReference", &PeekedListsAreTheReadsWithoutAReference, __LINE__},
        Named{"IntegersReadInOneStepAreTheReadsByName", &IntegersReadInOneStepAreTheReadsByName, __LINE__},
        Named{"PeekedContainersAreTheContainersWithoutAReference", &PeekedContainersAreTheContainersWithoutAReference,
              __LINE__},
        Named{"PeekedKeysAreTheLookupsWithoutAReference", &PeekedKeysAreTheLookupsWithoutAReference, __LINE__},
        Named{"WritesByKeyAreTheWritesByName", &WritesByKeyAreTheWritesByName, __LINE__},
        Named{"AppendedListsAreTheWritesOneByOne", &AppendedListsAreTheWritesOneByOne, __LINE__}}) {
    const Body body = test.body;
    ::testing::RegisterTest("ContractExtension", test.name, nullptr, nullptr, __FILE__, test.line,
                            [body]() -> ContractExtension* {
                              class Run final : public ContractExtension {
                               public:
                                explicit Run(Body body) : body_(body) {}
                                void TestBody() override { body_(*this); }

                               private:
                                Body body_;
                              };
                              return new Run(body);
                            });
  }
}

}  // namespace qor::conformance
