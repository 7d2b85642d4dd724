// The run: the adapter, the kit's start-ups and the fixture's helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "ConformanceFixture.h"

// The anchors of the test files (QOR_CONFORMANCE_ANCHOR).
namespace qor::conformance::anchors {
// Runs the kit against one platform through its adapter. RunPlatformConformance stores the
// adapter, registers the tests chosen at run time and starts GoogleTest; the fixture's SetUp then
// defines the start-ups before the first test and makes a document for each one. The stored
// adapter is the state they share, so it must be set before a test starts.
extern int ObjectModel, Attributes, FeatureLinks, Lifecycle, Runtime, Navigation;
}  // namespace qor::conformance::anchors

namespace qor::conformance {
namespace {

// Borrowed from the caller of RunPlatformConformance and null until then, so the adapter must
// outlive the run.
PlatformAdapter* g_adapter = nullptr;

void DefineKitStartups() {
  // Supertypes come before the types that derive from them: "PRTSketch", then "QORCSSkGsmSketch",
  // then kSketch.
  PlatformAdapter& adapter = Adapter();
  // The type names the library asks the type test about, as a host's catalog has them.
  for (const char* root : {"MechanicalFeature", "GSMInternal", "PRTSketch"}) {
    adapter.DefineStartup({.type = root, .catalog = kCatalog});
  }
  adapter.DefineStartup({.type = "QORCSSkGsmSketch", .catalog = kCatalog, .supertype = "PRTSketch"});
  // For a list the second kind is that of its elements: tk_specobject only links them,
  // tk_component makes the pad their father. Tests use these names literally and expect "NoSuch"
  // to be absent.
  adapter.DefineStartup({.type = kPad,
                         .catalog = kCatalog,
                         .supertype = "MechanicalFeature",
                         .attributes = {{"Count", tk_long},
                                        {"Length", tk_double},
                                        {"Flag", tk_boolean},
                                        {"Label", tk_string},
                                        {"Values", tk_list, tk_long},
                                        {"Reals", tk_list, tk_double},
                                        {"Names", tk_list, tk_string},
                                        {"Bytes", tk_octet},
                                        {"Profile", tk_specobject},
                                        {"Links", tk_list, tk_specobject},
                                        {"Children", tk_list, tk_component},
                                        {"Tool", tk_external},
                                        {"Tools", tk_list, tk_external},
                                        {"Ref", tk_attrref},
                                        {"Guarded", tk_long, tk_null, 1}}});
  adapter.DefineStartup({.type = kShape,
                         .catalog = kCatalog,
                         .supertype = "GSMInternal",
                         .attributes = {{"Input", tk_specobject}, {"Inputs", tk_list, tk_specobject}},
                         .shapeModeler = true});
  adapter.DefineStartup({.type = kSketch, .catalog = kCatalog, .supertype = "QORCSSkGsmSketch"});
  adapter.DefineStartup({.type = kFailing, .catalog = kCatalog, .updateRaises = true});
}

}  // namespace

PlatformAdapter& Adapter() { return *g_adapter; }

void ConformanceTest::SetUp() {
  static std::once_flag defined;
  // Deferred to the first test because the definitions need the adapter, which static
  // initialization does not have yet.
  std::call_once(defined, DefineKitStartups);
  document = Adapter().CreateDocument("KitPart");
  // A fatal failure here makes GoogleTest skip the test body.
  ASSERT_TRUE(document.container);
  ASSERT_TRUE(document.part);
}

ZYMISpecObject_var ConformanceTest::Create(const char* type, const char* name) {
  return CreateIn(document, type, name);
}

ZYMISpecObject_var ConformanceTest::CreateIn(const Document& in, const char* type, const char* name) {
  ZYMOsmSUHandler handler(type, "", kCatalog);
  ZYMISpecObject_var feature;
  const HRESULT created = handler.Instanciate(feature, in.container, name);
  // EXPECT lets the test go on, so a failed creation can still return a null handle.
  EXPECT_EQ(created, S_OK) << type;
  EXPECT_TRUE(feature) << type;
  return feature;
}

ZYMISpecAttrAccess_var AttributesOf(ZYMBaseUnknown* feature) {
  ZYMISpecAttrAccess_var attributes(feature);
  EXPECT_TRUE(attributes);
  return attributes;
}

ZYMISpecAttrKey_var KeyOf(ZYMBaseUnknown* feature, const char* name) {
  ZYMISpecAttrAccess_var attributes(feature);
  // Returns an empty key without recording a failure, so callers assert on the result themselves.
  if (!attributes) return ZYMISpecAttrKey_var();
  return ZYMISpecAttrKey_var::Adopt(attributes->GetAttrKey(name));
}

int RunPlatformConformance(PlatformAdapter& adapter, int argc, char** argv) {
  g_adapter = &adapter;
  // Refers to every test file, so that linking the kit as an archive keeps all of them.
  volatile int anchors = anchors::ObjectModel + anchors::Attributes + anchors::FeatureLinks + anchors::Lifecycle +
                         anchors::Runtime + anchors::Navigation;
  (void)anchors;
  ::testing::InitGoogleTest(&argc, argv);
  // Must precede RUN_ALL_TESTS, which runs only tests already registered. This call also links
  // that test file, which therefore has no anchor in the sum.
  RegisterContractExtensionTests();
  std::printf("Platform conformance of %s\n", adapter.Name());
  return RUN_ALL_TESTS();
}

}  // namespace qor::conformance
