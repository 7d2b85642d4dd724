// The object-model runtime as the library relies on it: handles, casts, extensions, meta classes,
// the interface dictionary, lists and the reference audit counts.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "ZYMLists.h"
#include "ZYMMetaClass.h"
#include "ZYMObjectImpl.h"

// Exercises the object runtime through two small classes: an implementation that offers a shape
// interface, and an extension that adds a colour interface to it from outside. Most tests create
// an object, take handles to it and compare the count at each step with the number of live
// holders. Where a reference audit is used, it opens before an inner block and is read after that
// block, so the handles declared inside must be gone by then. The extension tests also write to a
// registration table that outlives the test body, so they undo their entries at the end.
extern const IID IID_ITestShape;
extern const IID IID_ITestColour;
extern const IID IID_ITestUnregistered;

namespace {

class ITestShape : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ITestShape);

 public:
  virtual int Corners() = 0;
};
class ITestColour : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ITestColour);

 public:
  virtual std::string Colour() = 0;
};
// Declared to the runtime but never registered in the dictionary.
class ITestUnregistered : public ZYMBaseUnknown {
  ZYM_DECLARE_INTERFACE_STATICS(ITestUnregistered);

 public:
  virtual int Answer() = 0;
};

}  // namespace

ZYM_DEFINE_INTERFACE(ITestShape, ZYMBaseUnknown, "Tests", {0x1f2e3d4c, 0x0001, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}})
ZYM_DEFINE_INTERFACE(ITestColour, ZYMBaseUnknown, "Tests", {0x1f2e3d4c, 0x0002, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}})
const IID IID_ITestUnregistered = {0x1f2e3d4c, 0x0003, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
// These two members are written by hand because the interface skips the defining macro; the null
// meta object is what the lookups of this interface are compared with.
const char* ITestUnregistered::ClassName() { return "ITestUnregistered"; }
const ZYMMetaClass* ITestUnregistered::MetaObject() { return nullptr; }

namespace {

using qor::test::ReferenceAudit;

class Square : public ZYMImplementation<ITestShape> {
 public:
  // The second name is the base type: it makes IsAKindOf("TestPolygon") true, and extensions
  // registered for TestPolygon reach a TestSquare through it.
  Square() : ZYMImplementation(ZYMImplementationMeta("TestSquare", "TestPolygon")) {}
  int Corners() override { return 4; }
};

class Painted : public ZYMExtension<ITestColour, ITestUnregistered> {
 public:
  explicit Painted(ZYMBaseUnknown* shape) : ZYMExtension(shape, ZYMImplementationMeta("TestPainted")) {}
  std::string Colour() override { return "red"; }
  int Answer() override { return 42; }
};

// Both interfaces of Painted derive from ZYMBaseUnknown, so a direct conversion would be
// ambiguous; the cast picks the ITestColour branch.
ZYMBaseUnknown* MakePainted(ZYMBaseUnknown* shape) { return static_cast<ITestColour*>(new Painted(shape)); }

TEST(ObjectModel, HandlesCastOnConstructionAndShareOnCopy) {
  ReferenceAudit audit;
  {
    auto square = ZYMCreate<Square>();
    ZYMVar<ITestShape> shape(square->Identity());
    ASSERT_TRUE(!!shape);
    EXPECT_EQ(shape->Corners(), 4);
    // One reference is held by square and one by shape; the copy below makes it three, while the
    // failed cast to ITestColour holds none.
    EXPECT_EQ(ZYMGetRefCount(shape), 2u);
    ZYMVar<ITestShape> copy = shape;
    EXPECT_EQ(ZYMGetRefCount(shape), 3u);
    ZYMVar<ITestColour> colour(shape);  // not offered: empty
    EXPECT_TRUE(!colour);
    ZYMBaseUnknown_var base(shape);
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(base, square->Identity()));
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(nullptr, nullptr));
    EXPECT_FALSE(ZYMBaseUnknown_var::equal_to(base, nullptr));
    EXPECT_STREQ(shape->IsA(), "TestSquare");
    EXPECT_TRUE(shape->IsAKindOf("TestPolygon"));
    EXPECT_FALSE(shape->IsAKindOf("TestCircle"));
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(ObjectModel, CallThroughAnEmptyHandleRaisesTheNullHandleError) {
  ZYMVar<ITestShape> empty;
  qor::test::ExpectPlatformError([&] { empty->Corners(); }, "ZYMErrorNullVar");
}

TEST(ObjectModel, AdoptTakesOverAReferenceAndDetachHandsItOut) {
  ReferenceAudit audit;
  {
    auto square = ZYMCreate<Square>();
    square->AddRef();
    // The count is already 2 from creation and AddRef, and Adopt adds nothing. Detach leaves it at
    // 2 and empties the handle, so the raw pointer must be released by hand or the audit would not
    // balance.
    auto adopted = ZYMVar<Square>::Adopt(square.get());
    EXPECT_EQ(ZYMGetRefCount(square->Identity()), 2u);
    Square* raw = adopted.Detach();
    EXPECT_TRUE(!adopted);
    raw->Release();
  }
  EXPECT_TRUE(audit.Balanced());
}

// Retain adds a reference of its own; a move into a ZYMBaseUnknown_var takes the handle's; Query
// casts by an IID given at run time and stays empty when it is not offered.
TEST(ObjectModel, RetainMoveUpAndQueryByIidCountExactly) {
  ReferenceAudit audit;
  {
    auto square = ZYMCreate<Square>();
    ZYMBaseUnknown* const identity = square->Identity();
    auto retained = ZYMVar<Square>::Retain(square.get());
    EXPECT_EQ(ZYMGetRefCount(identity), 2u);
    EXPECT_TRUE(!ZYMVar<Square>::Retain(nullptr));

    ZYMVar<ITestShape> shape(identity);
    ITestShape* const shapePointer = shape.get();
    // Before the move square, retained and shape hold three references. The move hands shape's
    // reference to base, so the count stays 3 and shape is empty.
    ZYMBaseUnknown_var base(std::move(shape));
    EXPECT_TRUE(!shape);
    EXPECT_EQ(base.get(), static_cast<ZYMBaseUnknown*>(shapePointer)) << "the very pointer, no query";
    EXPECT_EQ(ZYMGetRefCount(identity), 3u);

    const auto queried = ZYMVar<ITestShape>::Query(identity, IID_ITestShape);
    ASSERT_TRUE(!!queried);
    EXPECT_EQ(queried->Corners(), 4);
    const IID unknown = {0x1f2e3d4c, 0x00FF, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_TRUE(!ZYMBaseUnknown_var::Query(identity, unknown));
    EXPECT_TRUE(!ZYMBaseUnknown_var::Query(nullptr, IID_ITestShape));
    // The successful query added the fourth reference; the queries with an unknown IID and with a
    // null object added none.
    EXPECT_EQ(ZYMGetRefCount(identity), 4u);
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(ObjectModel, ExtensionsAreReachedForRegisteredInterfacesAndShareTheCount) {
  ZYMRegisterExtension("TestPolygon", IID_ITestColour, &MakePainted);
  // Registered just like the colour interface, so that the empty handle further down can be due to
  // the missing dictionary entry alone.
  ZYMRegisterExtension("TestPolygon", IID_ITestUnregistered, &MakePainted);
  ReferenceAudit audit;
  {
    auto square = ZYMCreate<Square>();
    ZYMVar<ITestColour> colour(square->Identity());
    ASSERT_TRUE(!!colour);
    EXPECT_EQ(colour->Colour(), "red");
    EXPECT_STREQ(colour->IsA(), "TestPainted");
    EXPECT_EQ(colour->GetImpl(0), square->Identity());
    // The extension has no count of its own: square and colour each hold one reference on the same
    // implementation, which gives 2.
    EXPECT_EQ(ZYMGetRefCount(square->Identity()), 2u);
    ZYMVar<ITestColour> again(square->Identity());
    EXPECT_EQ(again.get(), colour.get()) << "one extension object per implementation";
    ZYMVar<ITestShape> back(colour);
    EXPECT_EQ(back->Corners(), 4);
    // The interface was never registered in the dictionary: no extension answers for it.
    ZYMVar<ITestUnregistered> unregistered(square->Identity());
    EXPECT_TRUE(!unregistered);
  }
  EXPECT_TRUE(audit.Balanced());
  ZYMUnregisterExtension("TestPolygon", IID_ITestColour);
  ZYMUnregisterExtension("TestPolygon", IID_ITestUnregistered);
  // A new object is needed here, since an implementation keeps the extension object it was once
  // given; the fresh one shows that the registration is gone.
  auto square = ZYMCreate<Square>();
  EXPECT_TRUE(!ZYMVar<ITestColour>(square->Identity()));
}

TEST(ObjectModel, InterfacesAreKnownByNameAndIid) {
  const ZYMMetaClass* meta = QueryMetaObject("ITestShape");
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta, ITestShape::MetaObject());
  EXPECT_EQ(*meta->GetIID(), IID_ITestShape);
  EXPECT_EQ(meta->GetBaseMetaClass(), ZYMBaseUnknown::MetaObject());
  EXPECT_EQ(ZYMFillDictionary::Find(IID_ITestShape), meta);
  EXPECT_EQ(QueryMetaObject("NoSuchInterface"), nullptr);
  EXPECT_EQ(QueryMetaObject(ITestUnregistered::ClassName()), ITestUnregistered::MetaObject());

  auto square = ZYMCreate<Square>();
  void* out = nullptr;
  EXPECT_EQ(square->QueryInterface("ITestShape", &out), S_OK);
  ASSERT_NE(out, nullptr);
  // QueryInterface hands out a reference with the pointer, so it is released here. The cast from
  // void* must name the very interface that was asked for.
  static_cast<ITestShape*>(out)->Release();
  EXPECT_EQ(square->QueryInterface("NoSuchInterface", &out), E_NOINTERFACE);
  // out still held the address from the first query, so this shows that a failed query overwrites
  // it with null.
  EXPECT_EQ(out, nullptr);
}

TEST(ObjectModel, ListsAreOneBasedAndCompareHandlesByIdentity) {
  ReferenceAudit audit;
  {
    auto a = ZYMCreate<Square>();
    auto b = ZYMCreate<Square>();
    ZYMListValZYMBaseUnknown_var list;
    list.Append(ZYMBaseUnknown_var(a->Identity()));
    list.Append(ZYMBaseUnknown_var(b->Identity()));
    // This handle is made by way of ITestShape, yet it must compare equal to entry 1, because both
    // lead to the same object.
    list.Append(ZYMBaseUnknown_var(ZYMVar<ITestShape>(a->Identity())));
    list.Append(ZYMBaseUnknown_var());
    EXPECT_EQ(list.Size(), 4);
    EXPECT_EQ(list.Locate(ZYMBaseUnknown_var(b->Identity())), 2);
    // The second argument is the position to start from: from 2 the search passes over entry 1 and
    // finds a at 3. In the next line a start at 3 misses b at 2, and 0 means not found.
    EXPECT_EQ(list.Locate(ZYMBaseUnknown_var(a->Identity()), 2), 3);
    EXPECT_EQ(list.Locate(ZYMBaseUnknown_var(b->Identity()), 3), 0);
    ZYMListValZYMBaseUnknown_var copy = list;
    EXPECT_TRUE(copy == list);
    copy.RemoveDuplicates();
    // The entries a, b, a, empty shrink to a, b, empty; an empty handle counts as an entry like
    // the others.
    EXPECT_EQ(copy.Size(), 3);
    EXPECT_FALSE(copy == list);
    // With four entries the valid indexes are 1 to 4, so 0 and 5 are the nearest ones outside on
    // either side.
    EXPECT_THROW(list[0], ZYMError::ThrowSmartPtr);
    EXPECT_THROW(list[5], ZYMError::ThrowSmartPtr);
    list.RemoveAll(1);
    EXPECT_EQ(list.Size(), 0);
  }
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
