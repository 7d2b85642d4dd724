// The meta class of QORIUtSpecAccessCheck in a fresh process: asked first through ClassName, then
// from many threads at once, there is one, with the recorded name, component, IID and base; and
// the module registration makes the interface known to the dictionary.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "QORIUtSpecAccessCheck.h"
#include "ZYMMetaClass.h"

namespace {

TEST(AccessCheckMetaClass, ClassNameBeforeAnyOtherUseThenOneMetaClassForAllThreads) {
  EXPECT_STREQ(QORIUtSpecAccessCheck::ClassName(), "QORIUtSpecAccessCheck");

  constexpr int kThreads = 16;
  std::vector<const ZYMMetaClass*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { seen[t] = QORIUtSpecAccessCheck::MetaObject(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<const ZYMMetaClass*>(seen.begin(), seen.end()).size(), 1u);

  const ZYMMetaClass* meta = QORIUtSpecAccessCheck::MetaObject();
  EXPECT_STREQ(meta->GetClassName(), "QORIUtSpecAccessCheck");
  EXPECT_STREQ(meta->GetComponentName(), "QORObjectUtilities");
  ASSERT_NE(meta->GetIID(), nullptr);
  EXPECT_EQ(*meta->GetIID(), IID_QORIUtSpecAccessCheck);
  EXPECT_EQ(meta->GetBaseMetaClass(), ZYMBaseUnknown::MetaObject());
  EXPECT_TRUE(meta->IsComplete());

  const IID expected = {0x34BC62C2, 0xD9FD, 0x4C21, {0x80, 0x5E, 0xF6, 0x63, 0xE4, 0x60, 0x64, 0x08}};
  EXPECT_EQ(QORIUtSpecAccessCheck::ClassId(), expected);
  EXPECT_EQ(ZYMFillDictionary::Find(IID_QORIUtSpecAccessCheck), meta);
  EXPECT_EQ(QueryMetaObject("QORIUtSpecAccessCheck"), meta);
}

}  // namespace
