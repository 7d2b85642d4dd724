// A model file of types the catalog holds is made feature by feature as it is read, from a file
// read in chunks: a file many chunks long loads to the same model, and a fault anywhere in it (in
// the first feature, in the middle, in a link resolved once every feature is known, in the part or
// the counters read last) gives back every feature made so far, leaves every count as it was, and
// says the same, at the same place, as a load of the same text held whole.
//
// A file that defines start-ups the catalog lacks is made feature by feature too: its start-ups
// are held apart from the catalog while their features are made, and enter it only with the
// document, once the whole file is good. A file refused at any stage leaves the catalog as it was
// (no start-up, no class name taken).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "FeatureModeler.m/src/StartupCatalog.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"
#include "ZYMError.h"
#include "ZYMObjectImpl.h"

namespace {

using namespace qor::embedded;
using Json = nlohmann::ordered_json;

constexpr int kFeatures = 1500;  // about 1 MB of text: many chunks of the reader

// Features of type (a subtype of base, when one is given) that each hold a real, a long string, a
// link to the one before, an attribute reference and, owned in a chain, the one after: links back,
// links ahead and ownership in every chunk.
std::string ChainText(const std::string& type = "FileChain", const std::string& base = "") {
  if (!base.empty()) DefineStartup({.type = base, .catalog = "Files"});
  DefineStartup({.type = type,
                 .catalog = "Files",
                 .supertype = base,
                 .attributes = {{"Length", tk_double},
                                {"Label", tk_string},
                                {"Profile", tk_specobject},
                                {"Owned", tk_list, tk_component},
                                {"Watch", tk_attrref}}});
  Document document = CreateDocument("ChainPart");
  std::vector<ZYMISpecObject_var> chain;
  for (int i = 0; i < kFeatures; ++i) chain.push_back(CreateFeature(document, type, "", "Files"));
  using A = QORUtSpecAccess;
  for (int i = 0; i < kFeatures; ++i) {
    A::SetDouble(chain[i], "Length", i * 0.5);
    A::SetString(chain[i], "Label", std::string(400, static_cast<char>('a' + i % 26)));
    if (i > 0) A::SetFeature(chain[i], "Profile", chain[i - 1]);
    if (i + 1 < kFeatures) A::AppendFeature(chain[i], "Owned", chain[i + 1]);
    A::SetAttribute(chain[i], "Watch", chain[(i * 7) % kFeatures], "Length");
  }
  return WriteModelText(document);
}

// Files in a folder of this process's own: test processes of other build trees run at the same time.
std::string PathOf(const std::string& name) {
  static const qor::test::TemporaryFolder folder("ModelFileStreamingTest");
  return folder.PathOf(name);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The error of a load, or "" when it loaded.
std::string LoadError(const std::function<void()>& load) {
  try {
    load();
  } catch (const ModelFileError& error) {
    return error.what();
  }
  return "";
}

// The text, written to path, is refused as the same text held whole is, at location for reason,
// with every count as before.
void ExpectRefused(const std::string& text, const std::string& path, const std::string& location, const char* reason) {
  WriteFile(path, text);
  qor::test::ReferenceAudit audit;
  const std::string streamed = LoadError([&] { LoadDocument(path); });
  EXPECT_EQ(streamed, LoadError([&] { ReadModelText(text, path); }));
  EXPECT_EQ(streamed.rfind(path + ": " + location + ": ", 0), 0u) << streamed;
  EXPECT_NE(streamed.find(reason), std::string::npos) << streamed;
  EXPECT_TRUE(audit.Balanced());
}

// The text, written to path, loads to its model (written again, the same text), with every
// count as before once the document goes; more checks on the loaded document.
void ExpectLoads(const std::string& text, const std::string& path,
                 const std::function<void(const Document&)>& more = {}) {
  ASSERT_GT(text.size(), 8u << 16);
  WriteFile(path, text);
  qor::test::ReferenceAudit audit;
  {
    Document loaded = LoadDocument(path);
    EXPECT_EQ(CheckConsistency(loaded), std::vector<std::string>());
    EXPECT_EQ(WriteModelText(loaded), text);
    ZYMListValZYMBaseUnknown_var members;
    QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(loaded.container.get()), "ZYMISpecObject",
                                                    members);
    EXPECT_EQ(members.Size(), kFeatures + 2);  // the part and its feature set too
    if (more) more(loaded);
  }
  EXPECT_TRUE(audit.Balanced());
}

TEST(ModelFileStreamingTest, AFileOfManyChunksLoadsToItsModel) { ExpectLoads(ChainText(), PathOf("good.json")); }

TEST(ModelFileStreamingTest, AFaultAtAnyStageGivesBackWhatWasMadeAndSaysWhere) {
  const Json good = Json::parse(ChainText());
  // features[0] is the part, features[1] its feature set; features[2] owns the chain.
  const int middle = kFeatures / 2, last = kFeatures + 1;
  auto feature = [&](int index) { return good["features"][static_cast<std::size_t>(index)]; };
  struct Row {
    const char* name;
    std::function<void(Json&)> change;
    std::string location;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"the first feature", [](Json& j) { j["features"][0]["colour"] = 1; }, "/features/0/colour", "unknown member"},
      {"a value in the middle", [&](Json& j) { j["features"][middle]["attributes"]["Length"] = "long"; },
       "/features/" + std::to_string(middle) + "/attributes/Length", "expected a number"},
      {"the last feature's UUID, given before", [&](Json& j) { j["features"][last]["uuid"] = feature(3)["uuid"]; },
       "/features/" + std::to_string(last) + "/uuid", "given to two features"},
      {"a link ahead to no feature, resolved last",
       [&](Json& j) { j["features"][middle]["attributes"]["Owned"][0] = "Ghost"; },
       "/features/" + std::to_string(middle) + "/attributes/Owned/0", "no feature has the alias or UUID \"Ghost\""},
      {"a link back to no feature", [&](Json& j) { j["features"][last]["attributes"]["Profile"] = "Ghost"; },
       "/features/" + std::to_string(last) + "/attributes/Profile", "no feature has the alias or UUID"},
      {"an attribute reference to no attribute",
       [&](Json& j) { j["features"][middle]["attributes"]["Watch"]["attribute"] = "Depth"; },
       "/features/" + std::to_string(middle) + "/attributes/Watch", "no attribute \"Depth\""},
      {"a feature owned twice",
       [&](Json& j) { j["features"][last]["attributes"]["Owned"] = Json::array({feature(middle)["alias"]}); },
       "/features/" + std::to_string(last) + "/attributes/Owned/0", "owned by two features"},
      {"a cycle through the whole chain",
       [&](Json& j) { j["features"][last]["attributes"]["Owned"] = Json::array({feature(2)["alias"]}); }, "/features/2",
       "ownership cycle"},
      {"a father that does not match", [&](Json& j) { j["features"][middle]["father"] = feature(2)["alias"]; },
       "/features/" + std::to_string(middle) + "/father", "does not match"},
      {"the part, read last", [&](Json& j) { j["part"] = feature(middle)["alias"]; }, "/part", "not a Part"},
      {"the counters", [](Json& j) { j["nextNames"]["FileChain"] = -1; }, "/nextNames/FileChain", "not negative"},
  };
  const std::string path = PathOf("bad.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json bad = good;
    row.change(bad);
    ExpectRefused(bad.dump(2), path, row.location, row.reason);
  }
}

// A save writes the text to its new file as it is made (in pieces of 256 KB): a document refused
// at its last feature, saved over a file, leaves that file as it was and no other file behind.
TEST(ModelFileStreamingTest, ASaveRefusedAtItsEndLeavesThePreviousFileAndNoOther) {
  const std::string text = ChainText();
  ASSERT_GT(text.size(), 4u << 18);
  Document document = ReadModelText(text), other = ReadModelText(text);
  const std::string path = PathOf("saved.json");
  WriteFile(path, "previous");
  const auto lastOf = [](const Document& of) {
    ZYMListValZYMBaseUnknown_var members;
    QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(of.container.get()), "ZYMISpecObject", members);
    return ZYMISpecObject_var(members[members.Size()]);
  };
  ZYMISpecAttrAccess_var access(lastOf(document).get());
  ASSERT_EQ(access->SetSpecObject("Profile", lastOf(other), 0, false), S_OK);
  const std::string refused = LoadError([&] { SaveDocument(document, path); });
  EXPECT_EQ(refused.rfind(path + ": /features/" + std::to_string(kFeatures + 1) + "/attributes/Profile: ", 0), 0u)
      << refused;
  std::ifstream kept(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "previous");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    if (entry.path().filename().string().rfind("saved.json", 0) == 0) files.push_back(entry.path().filename());
  }
  EXPECT_EQ(files, std::vector<std::string>{"saved.json"});
  // Set right, the same document saves whole, in many pieces, to the text it was read from.
  ASSERT_EQ(access->SetSpecObject("Profile", nullptr, 0, false), S_OK);
  Document fresh = ReadModelText(text);
  SaveDocument(fresh, path);
  EXPECT_EQ(WriteModelText(LoadDocument(path)), text);
}

// Members that need one given later in their object are read again from a copy: the features
// before the start-ups (the whole array), and in each feature values of attributes that it adds
// further on (read again from the start of its values, wherever the chunks end).
TEST(ModelFileStreamingTest, MembersOutOfOrderAreReadAgainAcrossChunks) {
  const Json good = Json::parse(ChainText());
  Json shuffled = Json::object();
  for (const char* member : {"format", "version", "part", "nextNames", "features", "startups"}) {
    shuffled[member] = good[member];
  }
  int value = 0;
  for (Json& feature : shuffled["features"]) {
    feature["attributes"]["Extra"] = value++;
    feature["added"] = Json::array({Json{{"name", "Extra"}, {"type", "long"}}});
  }
  const std::string text = shuffled.dump(1);
  ASSERT_LT(text.find("\"features\""), text.find("\"startups\""));
  const std::string path = PathOf("shuffled.json");
  WriteFile(path, text);
  qor::test::ReferenceAudit audit;
  {
    Document streamed = LoadDocument(path);
    Document whole = ReadModelText(text, path);
    EXPECT_EQ(CheckConsistency(streamed), std::vector<std::string>());
    EXPECT_EQ(WriteModelText(streamed), WriteModelText(whole));
    ZYMListValZYMBaseUnknown_var members;
    QORUtSpecManagement::GetFeaturesHavingInterface(ZYMBaseUnknown_var(streamed.container.get()), "ZYMISpecObject",
                                                    members);
    ASSERT_EQ(members.Size(), kFeatures + 2);
    int extra = -1;
    for (int i = 1; i <= members.Size(); ++i) {
      if (QORUtSpecManagement::GetAlias(members[i]).Str() != good["features"][kFeatures]["alias"]) continue;
      EXPECT_EQ(QORUtSpecAccess::GetInt(members[i], "Extra", &extra), S_OK);
    }
    EXPECT_EQ(extra, kFeatures);
  }
  EXPECT_TRUE(audit.Balanced());
}

// Text that is not JSON is placed by line and column across the chunks the file is read in: the
// place is the same as that of the text held whole, wherever the fault falls.
TEST(ModelFileStreamingTest, TextThatIsNotJsonIsPlacedAcrossChunks) {
  const std::string good = ChainText();
  const std::string path = PathOf("cut.json");
  const std::size_t places[] = {(1u << 16) - 1, 1u << 16, (3u << 16) + 7, good.size() * 2 / 3, good.size() - 2};
  for (std::size_t place : places) {
    SCOPED_TRACE(place);
    for (const std::string& text : {good.substr(0, place), good.substr(0, place) + "\x01" + good.substr(place)}) {
      WriteFile(path, text);
      qor::test::ReferenceAudit audit;
      const std::string streamed = LoadError([&] { LoadDocument(path); });
      EXPECT_NE(streamed.find(": line "), std::string::npos) << streamed;
      EXPECT_EQ(streamed, LoadError([&] { ReadModelText(text, path); }));
      EXPECT_TRUE(audit.Balanced());
    }
  }
}

// Type names the catalog has never held: it keeps every start-up for the life of the process.
std::string FreshType(const std::string& stem) {
  static int next = 0;
  return stem + std::to_string(++next);
}

// The chain's text, of a derived type the file defines over a base type it defines too: made once
// with types of the catalog, then given fresh names.
std::string OwnTypesText(const std::string& base, const std::string& derived) {
  static const std::string made = ChainText("OwnTemplateChain", "OwnTemplateBase");
  std::string text = made;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"OwnTemplateBase", base}, {"OwnTemplateChain", derived}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The message of the platform error that call raised, or "" when it raised none.
std::string PlatformError(const std::function<void()>& call) {
  try {
    call();
  } catch (const ZYMError::ThrowSmartPtr& error) {
    error->MarkFlushed();
    return error->GetMessage();
  }
  return "";
}

TEST(ModelFileStreamingTest, AFileOfItsOwnTypesLoadsAndEntersThemWithItsDocument) {
  const std::string base = FreshType("OwnBase"), derived = FreshType("OwnChain");
  const std::string text = OwnTypesText(base, derived);
  const std::string path = PathOf("own.json");
  ExpectLoads(text, path, [&](const Document& loaded) {
    // The file's start-ups are the catalog's now, with their class chain, and make features.
    ASSERT_TRUE(HasStartup(base, "Files") && HasStartup(derived, "Files"));
    const detail::Startup* made = detail::FindStartup(derived, "Files");
    EXPECT_EQ(made->meta, ZYMFindImplementationMeta(derived.c_str()));
    EXPECT_EQ(made->meta->GetBaseMetaClass(), detail::FindStartup(base, "Files")->meta);
    ZYMISpecObject_var more = CreateFeature(loaded, derived, "", "Files");
    EXPECT_TRUE(more->IsAKindOf(base.c_str()));
  });
  // A second load of the same file uses the catalog's start-ups.
  ExpectLoads(text, path);
}

// Threads that load one file of types the catalog lacks at once all make its model: the first to
// finish enters the types, the others join them.
TEST(ModelFileStreamingTest, AFileOfItsOwnTypesLoadsInFourThreadsAtOnce) {
  const std::string text = OwnTypesText(FreshType("OwnBase"), FreshType("OwnChain"));
  const std::string path = PathOf("threads.json");
  WriteFile(path, text);
  qor::test::ReferenceAudit audit;
  std::vector<std::string> errors(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < errors.size(); ++t) {
    threads.emplace_back([&, t] {
      errors[t] = LoadError([&] {
        if (WriteModelText(LoadDocument(path)) != text) errors[t] = "another model";
      });
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(errors, std::vector<std::string>(4));
  EXPECT_TRUE(audit.Balanced());
}

TEST(ModelFileStreamingTest, AFaultAtAnyStageLeavesTheCatalogAsItWas) {
  DefineStartup({.type = "OwnClash", .catalog = "Files", .attributes = {{"Width", tk_double}}});
  const int middle = kFeatures / 2, last = kFeatures + 1;
  struct Row {
    const char* name;
    std::function<void(Json&)> change;
    std::string location;
    const char* reason;
  };
  const auto feature = [](const Json& j, int index) { return j["features"][static_cast<std::size_t>(index)]; };
  const std::vector<Row> rows = {
      {"the first feature", [](Json& j) { j["features"][0]["colour"] = 1; }, "/features/0/colour", "unknown member"},
      {"a value in the middle", [&](Json& j) { j["features"][middle]["attributes"]["Length"] = "long"; },
       "/features/" + std::to_string(middle) + "/attributes/Length", "expected a number"},
      {"a link ahead to no feature, resolved last",
       [&](Json& j) { j["features"][middle]["attributes"]["Owned"][0] = "Ghost"; },
       "/features/" + std::to_string(middle) + "/attributes/Owned/0", "no feature has the alias or UUID \"Ghost\""},
      {"a cycle through the whole chain",
       [&](Json& j) { j["features"][last]["attributes"]["Owned"] = Json::array({feature(j, 2)["alias"]}); },
       "/features/2", "ownership cycle"},
      {"the part, read last", [&](Json& j) { j["part"] = feature(j, middle)["alias"]; }, "/part", "not a Part"},
      {"the counters", [](Json& j) { j["nextNames"]["Part"] = -1; }, "/nextNames/Part", "not negative"},
      {"a start-up the catalog holds with another schema, after the file's own",
       [](Json& j) {
         j["startups"].push_back(Json{{"type", "OwnClash"}, {"catalog", "Files"}, {"attributes", Json::array()}});
       },
       "/startups/4", "with another schema; it is not redefined"},
      {"a start-up named like one of the platform's own classes",
       [](Json& j) {
         j["startups"].push_back(Json{{"type", kFeatureClassName}});
       },
       "/startups/4", "the catalog refuses this start-up"},
  };
  const std::string path = PathOf("bad.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string base = FreshType("OwnBase"), derived = FreshType("OwnChain");
    Json bad = Json::parse(OwnTypesText(base, derived));
    ASSERT_EQ(bad["startups"].size(), 4u);  // Part, FeatureSet, the base, the chain
    row.change(bad);
    ExpectRefused(bad.dump(2), path, row.location, row.reason);
    EXPECT_FALSE(HasStartup(base, "Files"));
    EXPECT_FALSE(HasStartup(derived, "Files"));
    // The refused file took no class name: the type may still be defined with another supertype.
    EXPECT_EQ(ZYMFindImplementationMeta(derived.c_str()), nullptr);
    EXPECT_EQ(PlatformError([&] { DefineStartup({.type = derived, .catalog = "Files"}); }), "");
  }
  EXPECT_EQ(detail::FindStartup("OwnClash", "Files")->spec.attributes.size(), 1u);
}

// The catalog may change while a file is read (another thread defines a type): the held start-ups
// enter it all together or not at all, and one defined meanwhile is not replaced.
TEST(ModelFileStreamingTest, HeldStartupsEnterTheCatalogTogetherOrNotAtAll) {
  const std::string base = FreshType("OwnHeldBase"), derived = FreshType("OwnHeldChain");
  {
    detail::HeldStartups held;
    held.Hold({.type = base, .catalog = "Files"});
    held.Hold({.type = derived, .catalog = "Files", .supertype = base});
    EXPECT_NE(held.Find(derived, "Files"), nullptr);
    DefineStartup({.type = derived, .catalog = "Files", .attributes = {{"Width", tk_double}}});
    const std::string refused = PlatformError([&] { held.Commit(); });
    EXPECT_NE(refused.find("defined by another user of the catalog"), std::string::npos) << refused;
  }
  EXPECT_FALSE(HasStartup(base, "Files"));
  EXPECT_EQ(detail::FindStartup(derived, "Files")->spec.attributes.size(), 1u);
  EXPECT_EQ(ZYMFindImplementationMeta(base.c_str()), nullptr);

  // Defined meanwhile in the same way (another thread loading the same file): the catalog's
  // stays, and the held one is kept beside it for the features made from it.
  const std::string same = FreshType("OwnHeldSame");
  const detail::Startup* kept = nullptr;
  {
    detail::HeldStartups held;
    kept = &held.Hold({.type = same, .catalog = "Files", .attributes = {{"Width", tk_double}}});
    DefineStartup({.type = same, .catalog = "Files", .attributes = {{"Width", tk_double}}});
    EXPECT_EQ(PlatformError([&] { held.Commit(); }), "");
  }
  EXPECT_NE(detail::FindStartup(same, "Files"), kept);
  EXPECT_EQ(kept->spec.type, same);
  EXPECT_STREQ(kept->meta->GetClassName(), same.c_str());

  // Held and committed: the catalog and the runtime know them, a subtype's class under its base's.
  const std::string other = FreshType("OwnHeldChain");
  {
    detail::HeldStartups held;
    held.Hold({.type = base, .catalog = "Files"});
    held.Hold({.type = other, .catalog = "Files", .supertype = base});
    EXPECT_FALSE(HasStartup(base, "Files"));
    EXPECT_EQ(PlatformError([&] { held.Commit(); }), "");
  }
  ASSERT_TRUE(HasStartup(base, "Files") && HasStartup(other, "Files"));
  EXPECT_EQ(detail::FindStartup(other, "Files")->meta->GetBaseMetaClass(), detail::FindStartup(base, "Files")->meta);
  EXPECT_EQ(ZYMFindImplementationMeta(other.c_str()), detail::FindStartup(other, "Files")->meta);
}

}  // namespace
