// The object model: casts, class information, identity, reference counts, handles, the interface
// dictionary and module records, platform errors.
#include <gtest/gtest.h>

#include <string>

#include "ConformanceFixture.h"
#include "ZYMError.h"
#include "ZYMExtension.h"
#include "ZYMMetaClass.h"

namespace qor::conformance {
namespace {

using ObjectModel = ConformanceTest;

// A cast by IID hands out the interface with one new reference; an interface the object does not
// offer leaves the out pointer null and the count as it was. Handles rest on this.
TEST_F(ObjectModel, CastByIidAddsOneReferenceOrAnswersNull) {
  ZYMISpecObject_var pad = Create(kPad);
  const ULONG before = ReferenceCount(pad);
  void* out = nullptr;
  ASSERT_GE(pad->QueryInterface(IID_ZYMISpecAttrAccess, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(ReferenceCount(pad), before + 1);
  static_cast<ZYMBaseUnknown*>(out)->Release();
  EXPECT_EQ(ReferenceCount(pad), before);

  void* none = &out;
  EXPECT_LT(pad->QueryInterface(IID_ZYMNavigController, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ReferenceCount(pad), before);
}

// A cast by interface name goes through the interface dictionary and reaches the same object.
TEST_F(ObjectModel, CastByNameReachesTheSameObject) {
  ZYMISpecObject_var pad = Create(kPad);
  void* out = nullptr;
  ASSERT_GE(pad->QueryInterface("ZYMISpecAttrAccess", &out), 0);
  auto byName = ZYMISpecAttrAccess_var::Adopt(static_cast<ZYMISpecAttrAccess*>(out));
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->GetImpl(0), pad->GetImpl(0));
  void* none = nullptr;
  EXPECT_LT(pad->QueryInterface("NoSuchInterface", &none), 0);
  EXPECT_EQ(none, nullptr);
}

// Every interface pointer of one object gives the same implementation, without a reference; two
// objects give two. equal_to and list lookups compare by it.
TEST_F(ObjectModel, GetImplIsTheIdentityOfEveryInterface) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecObject_var other = Create(kPad);
  ZYMISpecAttrAccess_var attributes(pad);
  LifeCycleObject_var lifeCycle(pad);
  ASSERT_TRUE(attributes && lifeCycle);
  const ULONG before = ReferenceCount(pad);
  EXPECT_EQ(attributes->GetImpl(0), pad->GetImpl(0));
  EXPECT_EQ(lifeCycle->GetImpl(0), pad->GetImpl(0));
  EXPECT_NE(other->GetImpl(0), pad->GetImpl(0));
  EXPECT_EQ(ReferenceCount(pad), before);
  // The implementation is an object of its own: it answers casts (the sketch test casts it).
  EXPECT_TRUE(ZYMISpecObject_var(attributes->GetImpl(0)));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(attributes, lifeCycle));
  EXPECT_FALSE(ZYMBaseUnknown_var::equal_to(pad, other));
  // IsEqual, which the container membership test asks, agrees.
  EXPECT_TRUE(pad->IsEqual(attributes));
  EXPECT_FALSE(pad->IsEqual(other));
  EXPECT_FALSE(pad->IsEqual(nullptr));
}

// IsA names the class the object reports; IsAKindOf sees that class and its bases, and nothing
// else. The library's descriptions print IsA and its tree-node test asks IsAKindOf.
TEST_F(ObjectModel, IsAAndIsAKindOfNameTheClassAndItsBases) {
  ZYMISpecObject_var pad = Create(kPad);
  const ZYMBaseUnknown* implementation = pad->GetImpl(0);
  ASSERT_NE(implementation, nullptr);
  const char* className = implementation->IsA();
  ASSERT_NE(className, nullptr);
  EXPECT_STRNE(className, "");
  EXPECT_TRUE(implementation->IsAKindOf(className));
  EXPECT_FALSE(implementation->IsAKindOf("NoSuchClass"));
  const ZYMMetaClass* meta = implementation->GetMetaObject();
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetClassName(), className);
  for (const ZYMMetaClass* base = meta->GetBaseMetaClass(); base; base = base->GetBaseMetaClass()) {
    EXPECT_TRUE(implementation->IsAKindOf(base->GetClassName())) << base->GetClassName();
  }
}

// Handles: the cast takes one reference and the handle's end gives it back; copies add one;
// Adopt takes a reference over; a call through an empty handle raises the null-handle error as
// the platform's error class.
TEST_F(ObjectModel, HandlesBalanceReferencesAndEmptyOnesRaise) {
  ZYMISpecObject_var pad = Create(kPad);
  const ULONG before = ReferenceCount(pad);
  {
    ZYMISpecAttrAccess_var cast(pad);
    ZYMISpecAttrAccess_var copy(cast);
    EXPECT_EQ(ReferenceCount(pad), before + 2);
  }
  EXPECT_EQ(ReferenceCount(pad), before);
  pad->AddRef();
  { auto adopted = ZYMISpecObject_var::Adopt(pad.get()); }
  EXPECT_EQ(ReferenceCount(pad), before);

  ZYMISpecObject_var empty;
  try {
    (void)empty->GetDisplayName();
    ADD_FAILURE() << "a call through an empty handle returned";
  } catch (const ZYMError::ThrowSmartPtr& error) {
    ASSERT_NE(error.get(), nullptr);
    EXPECT_STREQ(error->GetId(), "ZYMErrorNullVar");
  }
}

// An object lives while a reference does: the last Release destroys it, and the count that Release
// reports reaches 0 then.
TEST_F(ObjectModel, TheLastReleaseEndsTheObject) {
  ZYMILinkableObject_var external = Adapter().CreateExternalObject("kit:last-release");
  ASSERT_TRUE(external);
  ZYMILinkableObject* raw = external.Detach();
  EXPECT_EQ(ReferenceCount(raw), 1u);
  EXPECT_EQ(raw->Release(), 0u);
}

// A module's record makes its registration function run when the dictionary is next consulted;
// the interface it registers is then found by IID and by name, with its IID recorded. The library
// registers QORIUtSpecAccessCheck this way, and finds the part's interface by name.
extern const IID IID_KitRegistered;
const IID IID_KitRegistered = {0x6a1f09c4, 0x51d3, 0x4f0e, {0x9b, 0x21, 0x3c, 0x44, 0x07, 0x8e, 0x12, 0xa5}};
const ZYMMetaClass* KitMeta() {
  static const ZYMMetaClass* meta = [] {
    const ZYMMetaClassCreationGuard lock;
    auto* created =
        new ZYMMetaClass("KitRegistered", "ConformanceKit", &IID_KitRegistered, ZYMBaseUnknown::MetaObject());
    created->Complete("ConformanceKit", IID_KitRegistered);
    return created;
  }();
  return meta;
}
// An interface of the kit's own, offered to features of one type by an extension.
extern const IID IID_KitProbe;
const IID IID_KitProbe = {0x6a1f09c5, 0x51d3, 0x4f0e, {0x9b, 0x21, 0x3c, 0x44, 0x07, 0x8e, 0x12, 0xa6}};
class KitProbe : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(KitProbe);

 public:
  virtual int Probe() = 0;
};
const ZYMMetaClass* KitProbe::MetaObject() {
  static const ZYMMetaClass* meta = [] {
    const ZYMMetaClassCreationGuard lock;
    auto* created = new ZYMMetaClass("KitProbe", "ConformanceKit", &IID_KitProbe, ZYMBaseUnknown::MetaObject());
    created->Complete("ConformanceKit", IID_KitProbe);
    return created;
  }();
  return meta;
}
const char* KitProbe::ClassName() { return MetaObject()->GetClassName(); }

int g_extensionsMade = 0;
int g_extensionsGone = 0;
class KitProbeExtension final : public ZYMExtension<KitProbe> {
 public:
  explicit KitProbeExtension(ZYMBaseUnknown* feature) : ZYMExtension(feature, Meta()) { ++g_extensionsMade; }
  ~KitProbeExtension() override { ++g_extensionsGone; }
  int Probe() override { return 42; }

 private:
  static const ZYMMetaClass* Meta() {
    static const ZYMMetaClass* meta =
        new ZYMMetaClass("KitProbeExtension", "ConformanceKit", nullptr, KitProbe::MetaObject());
    return meta;
  }
};
ZYMBaseUnknown* MakeProbe(ZYMBaseUnknown* feature) { return static_cast<KitProbe*>(new KitProbeExtension(feature)); }

int g_registrations = 0;
const ZYMOMModule* RegisterKit();
const ZYMOMRegistrationFunction kKitRegistrations[] = {&RegisterKit};
const ZYMOMModule g_kitModule({"ConformanceKit", kKitRegistrations, 1});
const ZYMOMModule* RegisterKit() {
  ++g_registrations;
  ZYMFillDictionary::Register(KitMeta(), IID_KitRegistered);
  ZYMFillDictionary::Register(KitProbe::MetaObject(), IID_KitProbe);
  return &g_kitModule;
}

TEST_F(ObjectModel, ModuleRegistrationMakesAnInterfaceKnown) {
  const ZYMMetaClass* byIid = ZYMFillDictionary::Find(IID_KitRegistered);
  ASSERT_NE(byIid, nullptr);
  EXPECT_EQ(byIid, KitMeta());
  EXPECT_EQ(g_registrations, 1);
  const ZYMMetaClass* byName = QueryMetaObject("KitRegistered");
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byName->GetIID(), nullptr);
  EXPECT_EQ(*byName->GetIID(), IID_KitRegistered);
  EXPECT_TRUE(KitMeta()->IsComplete());
  (void)ZYMFillDictionary::Find(IID_KitRegistered);
  EXPECT_EQ(g_registrations, 1) << "a registration function ran twice";
}

// An extension registered for a feature type offers its interface on every feature of the type and
// on no other: made once per feature, sharing its reference count and identity, reporting its own
// class, reaching the feature's interfaces, and deleted with the feature. The library's access
// check reaches application features this way.
TEST_F(ObjectModel, ExtensionsOfferAnInterfaceForAFeatureType) {
  ZYMRegisterExtension(kPad, IID_KitProbe, &MakeProbe);
  const int made = g_extensionsMade, gone = g_extensionsGone;
  {
    ZYMISpecObject_var pad = Create(kPad), shape = Create(kShape);
    const ULONG before = ReferenceCount(pad);
    ZYMVar<KitProbe> probe(pad);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Probe(), 42);
    EXPECT_EQ(ReferenceCount(pad), before + 1);
    EXPECT_EQ(probe->GetImpl(0), pad->GetImpl(0));
    EXPECT_STREQ(probe->IsA(), "KitProbeExtension");
    EXPECT_TRUE(ZYMISpecAttrAccess_var(probe)) << "the extension does not lead back to the feature";
    ZYMVar<KitProbe> again(pad);
    EXPECT_EQ(again.get(), probe.get());
    EXPECT_EQ(g_extensionsMade, made + 1);
    EXPECT_FALSE(ZYMVar<KitProbe>(shape)) << "a feature of another type got the extension";
    ZYMUnregisterExtension(kPad, IID_KitProbe);
    EXPECT_FALSE(ZYMVar<KitProbe>(Create(kPad))) << "a withdrawn registration still offers it";
  }
  document = Document{};
  EXPECT_EQ(g_extensionsGone - gone, g_extensionsMade - made) << "an extension outlived its feature";
}

// The platform's own interfaces are known by name with their IIDs: the fatherless count finds the
// part by "ZYMIPrtPart" this way.
TEST_F(ObjectModel, PlatformInterfacesAreKnownByName) {
  struct Named {
    const char* name;
    const IID& iid;
  };
  for (const Named& named : {Named{"ZYMIPrtPart", IID_ZYMIPrtPart}, Named{"ZYMISpecObject", IID_ZYMISpecObject},
                             Named{"ZYMISpecAttrAccess", IID_ZYMISpecAttrAccess}}) {
    SCOPED_TRACE(named.name);
    const ZYMMetaClass* meta = QueryMetaObject(named.name);
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(meta->GetIID(), nullptr);
    EXPECT_EQ(*meta->GetIID(), named.iid);
    EXPECT_STREQ(meta->GetClassName(), named.name);
  }
  EXPECT_EQ(QueryMetaObject("NoSuchInterface"), nullptr);
  EXPECT_STREQ(ZYMBaseUnknown::ClassName(), "ZYMBaseUnknown");
  EXPECT_STREQ(ZYMISpecObject::ClassName(), "ZYMISpecObject");
}

// Platform errors travel as ZYMError::ThrowSmartPtr, which is a std::exception telling the error;
// a catch block turns it into its ZYMError, flushes it, and can raise the same error again.
TEST_F(ObjectModel, PlatformErrorsAreCaughtFlushedAndRaisedAgain) {
  try {
    ZYMThrowError("KitError", "raised by the kit");
  } catch (ZYMError::ThrowSmartPtr& caught) {
    EXPECT_NE(std::string(caught.what()).find("KitError"), std::string::npos);
    ZYMError* error = ZYMXHContextCxx::CatchBlockProlog(nullptr, 0, caught);
    ASSERT_EQ(error, caught.get());
    EXPECT_STREQ(error->GetId(), "KitError");
    EXPECT_STREQ(error->GetMessage(), "raised by the kit");
    EXPECT_FALSE(error->IsFlushed());
    Flush(error);
    EXPECT_TRUE(error->IsFlushed());
    try {
      KEPTkCompatCtx::Rethrow(caught);
    } catch (ZYMError::ThrowSmartPtr& again) {
      EXPECT_EQ(again.get(), error);
      return;
    }
  }
  ADD_FAILURE() << "no platform error arrived";
}

// A list position outside the list raises the platform's bad-position error, not a read past the end.
TEST_F(ObjectModel, ListPositionsOutsideRaiseAPlatformError) {
  ZYMListValZYMUnicodeString names{"a", "b"};
  EXPECT_EQ(names[1], "a");
  EXPECT_EQ(names[2], "b");
  for (int outside : {0, 3}) {
    try {
      (void)names[outside];
      ADD_FAILURE() << "position " << outside << " was read";
    } catch (const ZYMError::ThrowSmartPtr& error) {
      EXPECT_STREQ(error->GetId(), "ZYMErrorBadPosition");
    }
  }
}

}  // namespace
}  // namespace qor::conformance
QOR_CONFORMANCE_ANCHOR(ObjectModel)
