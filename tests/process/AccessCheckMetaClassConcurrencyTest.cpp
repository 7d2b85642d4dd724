// The meta class of QORIUtSpecAccessCheck in a fresh process, first needed by many threads at
// once and by every road that leads to it: the class name, the meta class, the dictionary by IID
// (which runs the library's module registration) and by name. They all see one meta class.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "QORIUtSpecAccessCheck.h"
#include "ZYMMetaClass.h"

namespace {

TEST(AccessCheckMetaClassConcurrency, ManyThreadsNeedingItFirstCreateOneMetaClass) {
  constexpr int kThreads = 64;
  std::vector<const ZYMMetaClass*> seen(kThreads, nullptr);
  std::vector<std::string> names(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      switch (t % 4) {
        case 0:
          names[t] = QORIUtSpecAccessCheck::ClassName();
          seen[t] = QORIUtSpecAccessCheck::MetaObject();
          break;
        case 1:
          seen[t] = QORIUtSpecAccessCheck::MetaObject();
          names[t] = seen[t]->GetClassName();
          break;
        case 2:
          seen[t] = ZYMFillDictionary::Find(IID_QORIUtSpecAccessCheck);
          names[t] = seen[t] ? seen[t]->GetClassName() : "";
          break;
        default:
          seen[t] = QueryMetaObject("QORIUtSpecAccessCheck");
          names[t] = seen[t] ? seen[t]->GetClassName() : "";
          break;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::set<const ZYMMetaClass*> distinct(seen.begin(), seen.end());
  ASSERT_EQ(distinct.size(), 1u) << "every thread sees the same meta class, none sees nothing";
  const ZYMMetaClass* meta = *distinct.begin();
  EXPECT_EQ(meta, QORIUtSpecAccessCheck::MetaObject());
  for (const std::string& name : names) EXPECT_EQ(name, "QORIUtSpecAccessCheck");
  EXPECT_STREQ(meta->GetComponentName(), "QORObjectUtilities");
  ASSERT_NE(meta->GetIID(), nullptr);
  EXPECT_EQ(*meta->GetIID(), IID_QORIUtSpecAccessCheck);
  EXPECT_TRUE(meta->IsComplete());
}

}  // namespace
