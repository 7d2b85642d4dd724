// Environment variables of the runtime, and its stand-in for the platform's temporary folder.
#include <cstdlib>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "ZYMRuntimeServices.h"

namespace {

// Sets or unsets environment variables for one test and restores them afterwards.
class ScopedVariable {
 public:
  // A null value unsets the variable. The name pointer is stored without a copy, so the text must
  // outlive this object; the tests pass string literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string first, since a later setenv may invalidate the pointer
    // that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // The optional tells a variable that was set to an empty text from one that was not set: the
  // first is set to "" again, the second is removed.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RuntimeEnvironmentTest, ValueOfAVariableOrEmpty) {
  qor::test::ReferenceAudit audit;
  {
    const ScopedVariable set("QOR_RUNTIME_TEST_VALUE", "C:\\out dir/x");
    EXPECT_EQ(ZYMGetEnv("QOR_RUNTIME_TEST_VALUE"), "C:\\out dir/x");
  }
  EXPECT_EQ(ZYMGetEnv("QOR_RUNTIME_TEST_VALUE"), "");
  const ScopedVariable empty("QOR_RUNTIME_TEST_VALUE", "");
  EXPECT_EQ(ZYMGetEnv("QOR_RUNTIME_TEST_VALUE"), "");
  EXPECT_EQ(ZYMGetEnv(nullptr), "");
  EXPECT_EQ(ZYMGetEnv(""), "");
  EXPECT_TRUE(audit.Balanced());
}

TEST(RuntimeEnvironmentTest, TemporaryFolderIsNeverEmpty) {
  struct Case {
    const char* zymTemp;  // null: unset
    const char* tmpDir;
    const char* expected;
  };
  // ZYMTemp wins, then TMPDIR, then /tmp, and an empty value counts as unset at both steps.
  const Case cases[] = {
      {"/data/zymtemp", "/var/tmp", "/data/zymtemp"},
      {nullptr, "/var/tmp", "/var/tmp"},
      {"", "/var/tmp", "/var/tmp"},
      {nullptr, nullptr, "/tmp"},
      {"", "", "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zymTemp ? c.zymTemp : "(unset)") + " / " + (c.tmpDir ? c.tmpDir : "(unset)"));
    // Both guards end with each pass, so every row starts from the environment the process had
    // before.
    const ScopedVariable zymTemp("ZYMTemp", c.zymTemp);
    const ScopedVariable tmpDir("TMPDIR", c.tmpDir);
    EXPECT_EQ(ZYMGetEnv("ZYMTemp"), c.expected);
  }
}

}  // namespace
