// The import of FreeCAD documents (QOREmbeddedFreeCadImport.h): the archive and Document.xml are
// read into objects, their fathers decided, and the document's plan handed to the model files'
// builder, which makes it with the modeler's own steps. Nothing is made before the whole file was
// read and checked.
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "FeatureModeler.m/src/StartupCatalog.h"
#include "FreeCadArchive.h"
#include "FreeCadObjects.h"
#include "FreeCadProperties.h"
#include "ModelFileFormat.h"
#include "QOREmbeddedFreeCadImport.h"
#include "Utf8.h"

namespace qor::embedded {
namespace detail {
namespace {

// Document.xml is text of a few megabytes at most; anything far larger is refused before it is
// read, so that a hostile archive cannot exhaust memory.
constexpr std::size_t kLargestDocument = 256u * 1024 * 1024;
// The catalog of every FreeCAD type's start-up.
constexpr const char* kFreeCadCatalog = "FreeCAD";
// The part and its feature set come first in the plan; object i is feature i + kFirstObject.
constexpr int kFirstObject = 2;

// One import, used once: Run reads the XML into objects_, has the fathers decided, turns the
// objects into a plan and builds the document from it. The steps share objects_ and the counters,
// and both Plan and the report rely on the earlier steps having filled them. Until the plan is
// made, links are object indices; the plan shifts its own copies to feature indices.
class Import {
 public:
  Import(const std::string& fileName, FreeCadArchive archive, const FreeCadImportOptions& options)
      : fileName_(fileName), archive_(std::move(archive)), options_(options) {}

  // The order is fixed: DecideFathers needs every object with its attributes, Plan needs the
  // fathers, and Report needs the attribute and link counts that Plan adds up. A null report skips
  // only the reporting. Any failure leaves as an exception, so the report is written only after a
  // successful build.
  Document Run(FreeCadImportReport* report) {
    ReadObjects();
    DecideFathers(objects_);
    const DocumentPlan plan = Plan();
    Document document;
    try {
      document = ModelFileAccess::Build(plan);
    } catch (const ModelFileError& error) {
      // The builder knows nothing of the file being imported, so its reason is kept and thrown
      // again under this file's name.
      throw ModelFileError(fileName_, "Document.xml", error.Reason());
    }
    if (report) Report(*report);
    return document;
  }

 private:
  std::string ObjectPlace(const std::string& name) const { return "Document.xml, object \"" + name + "\""; }

  // Two passes over the XML: the first registers every object's Name in index_, the second
  // converts the properties. A link may point to an object listed later, so no property can be
  // converted before the index is complete.
  void ReadObjects() {
    std::string text = archive_.Read("Document.xml", kLargestDocument);
    pugi::xml_document xml;
    // Parsing in place makes the XML nodes point into text, so text must outlive xml and stay
    // unchanged while nodes are read. Whatever is kept beyond this method is copied into strings.
    const pugi::xml_parse_result parsed = xml.load_buffer_inplace(text.data(), text.size());
    if (!parsed) {
      throw ModelFileError(fileName_, "Document.xml, byte " + std::to_string(parsed.offset),
                           std::string("not well-formed XML: ") + parsed.description());
    }
    const pugi::xml_node document = xml.child("Document");
    if (!document) throw ModelFileError(fileName_, "Document.xml", "no Document element");
    documentLabel_ = "Document";
    // The label stays "Document" when the file gives none; a Label without a String value makes it
    // empty, and the last of several Labels wins.
    for (pugi::xml_node property : document.child("Properties").children("Property")) {
      if (!std::strcmp(property.attribute("name").value(), "Label")) {
        documentLabel_ = property.child("String").attribute("value").value();
      }
    }
    if (!IsValidUtf8(documentLabel_)) {
      throw ModelFileError(fileName_, "Document.xml, the document's Label", "the text is not UTF-8");
    }
    for (pugi::xml_node entry : document.child("Objects").children("Object")) {
      ImportedObject object;
      object.type = entry.attribute("type").value();
      object.name = entry.attribute("name").value();
      if (!IsValidUtf8(object.name)) {
        // The object is not in the list yet, so size() + 1 is its position counted from 1; a Name
        // that is not UTF-8 or is empty cannot be quoted in the message.
        throw ModelFileError(fileName_, "Document.xml, object " + std::to_string(objects_.size() + 1),
                             "the object's Name is not UTF-8");
      }
      if (object.name.empty()) {
        throw ModelFileError(fileName_, "Document.xml, object " + std::to_string(objects_.size() + 1),
                             "the object has no Name");
      }
      if (!IsValidUtf8(object.type)) {
        throw ModelFileError(fileName_, ObjectPlace(object.name), "the object's type is not UTF-8");
      }
      if (object.type.empty()) throw ModelFileError(fileName_, ObjectPlace(object.name), "the object has no type");
      // The index is taken before the push_back below, so it equals the place the object is about
      // to get. Links resolve by Name alone, which is why a second object of the same Name ends
      // the import.
      if (!index_.emplace(object.name, static_cast<int>(objects_.size())).second) {
        throw ModelFileError(fileName_, ObjectPlace(object.name), "two objects have this Name");
      }
      objects_.push_back(std::move(object));
    }
    PropertyConverter converter(fileName_, archive_, index_);
    std::vector<bool> seen(objects_.size(), false);
    for (pugi::xml_node data : document.child("ObjectData").children("Object")) {
      auto found = index_.find(data.attribute("name").value());
      // Data for a Name that Objects did not list, or a second block for the same object, is
      // passed over without being counted as skipped. An object without data keeps no attributes
      // and an empty label.
      if (found == index_.end() || seen[static_cast<std::size_t>(found->second)]) continue;
      seen[static_cast<std::size_t>(found->second)] = true;
      converter.Convert(objects_[static_cast<std::size_t>(found->second)], data.child("Properties"));
    }
    properties_ = converter.properties;
    skipped_ = converter.skipped;
    skippedByKind_ = std::move(converter.skippedByKind);
  }

  // Every FreeCAD type's start-up has no attribute of its own (docs/REAL-MODELS.md says why), so
  // each import defines it the same way; the catalog holding it otherwise is refused.
  void PlanStartup(const ImportedObject& object, std::unordered_set<std::string>& planned, DocumentPlan& plan) const {
    // The set holds the types already handled, so many objects of one type check the catalog and
    // plan a definition once.
    if (!planned.insert(object.type).second) return;
    const Startup* existing = FindStartup(object.type, kFreeCadCatalog);
    // The exact start-up is preferred; failing that, any start-up of the same type counts, since
    // the supertype belongs to the type and not to one catalog. An imported type has no supertype,
    // so one found here conflicts.
    const Startup* sameType = existing ? existing : FindStartupOfType(object.type);
    if (sameType && !sameType->spec.supertype.empty()) {
      throw ModelFileError(fileName_, ObjectPlace(object.name),
                           "the catalog holds the type \"" + object.type + "\" with the supertype \"" +
                               sameType->spec.supertype + "\", which a type keeps");
    }
    if (existing) {
      if (!existing->spec.attributes.empty() || existing->spec.shapeModeler) {
        throw ModelFileError(fileName_, ObjectPlace(object.name),
                             "the catalog holds the start-up \"" + object.type + "\" of the catalog \"" +
                                 kFreeCadCatalog + "\" with another schema; it is not redefined");
      }
      // The catalog already holds the same empty schema, so the plan needs no definition of it.
      return;
    }
    PlannedStartup startup;
    startup.schema.type = object.type;
    startup.schema.catalog = kFreeCadCatalog;
    startup.define = true;
    plan.startups.push_back(std::move(startup));
  }

  // Gives the wanted text to the first caller and numbers the later ones: three objects labelled
  // "Box" become "Box", "Box (2)" and "Box (3)". A number already taken as someone's own label is
  // passed over. The result depends on the order of calls, so the part and the feature set come
  // before the objects.
  std::string UniqueAlias(const std::string& wanted) {
    std::string alias = wanted;
    for (int n = 2; !aliases_.insert(alias).second; ++n) alias = wanted + " (" + std::to_string(n) + ")";
    return alias;
  }

  // A UUID made from the document's label and the object's name, so an import is the same file
  // every time.
  ZYMUuid UuidOf(const std::string& name) const {
    // Each byte is xored in and the value multiplied, wrapping modulo 2^64. The two seeds are the
    // same number with its halves swapped, which gives two different 64-bit values from one key.
    auto hash = [](const std::string& text, std::uint64_t seed) {
      std::uint64_t value = seed;
      for (unsigned char c : text) value = (value ^ c) * 0x100000001b3ull;
      return value;
    };
    const std::string key = documentLabel_ + "/" + name;
    const std::uint64_t high = hash(key, 0xcbf29ce484222325ull), low = hash(key, 0x84222325cbf29ce4ull);
    char text[40];
    // The text has 36 characters in the standard form 8-4-4-4-12. The third group begins with the
    // version digit 5, and masking to 14 bits before setting 0x8000 makes the fourth begin with 8,
    // 9, a or b, the standard variant.
    std::snprintf(text, sizeof text, "%08x-%04x-5%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0x0FFF),
                  static_cast<unsigned>(0x8000 | (low >> 48 & 0x3FFF)),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    ZYMUuid uuid{};
    ParseUuid(text, uuid);
    return uuid;
  }

  // Lays out the features as part, feature set, then the objects in file order, so object 0 is
  // feature 2. It also adds to attributes_, links_ and aliases_, so a second call would count
  // twice and number every alias anew.
  DocumentPlan Plan() {
    DocumentPlan plan;
    plan.part = 0;
    // All slots are made at once: the references to the part, the feature set and each feature
    // would dangle if the vector grew later.
    plan.features.resize(objects_.size() + kFirstObject);
    PlannedFeature& part = plan.features[0];
    part.type = kPartType;
    part.name = documentLabel_;
    part.alias = UniqueAlias(documentLabel_);
    part.uuid = UuidOf("part");
    part.hasUuid = true;
    PlannedValue sets;
    sets.attribute = kFeatureSetsAttribute;
    sets.kind = PlannedKind::kComponent;
    sets.targets.push_back(1);
    part.values.push_back(std::move(sets));
    PlannedFeature& featureSet = plan.features[1];
    featureSet.type = kFeatureSetType;
    featureSet.name = "FeatureSet.1";
    featureSet.alias = UniqueAlias("FeatureSet.1");
    featureSet.uuid = UuidOf("feature set");
    featureSet.hasUuid = true;
    PlannedValue members;
    members.attribute = kFeaturesAttribute;
    members.kind = PlannedKind::kComponent;
    std::unordered_set<std::string> startups;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      ImportedObject& object = objects_[i];
      PlanStartup(object, startups, plan);
      PlannedFeature& feature = plan.features[i + kFirstObject];
      feature.type = object.type;
      feature.catalog = kFreeCadCatalog;
      feature.name = object.name;
      feature.alias = UniqueAlias(object.label.empty() ? object.name : object.label);
      feature.uuid = UuidOf(object.name);
      feature.hasUuid = true;
      feature.added.reserve(object.attributes.size());
      for (ImportedAttribute& attribute : object.attributes) {
        // The attribute is added to the feature even when it has no value; only the value is left
        // out below.
        feature.added.push_back(attribute.schema);
        ++attributes_;
        links_ += static_cast<long long>(attribute.value.targets.size());
        if (!attribute.assigned) continue;
        // A copy, because the expectation list later reads the object's targets as object indices;
        // shifting them in place would break it.
        PlannedValue value = attribute.value;
        for (int& target : value.targets) target += kFirstObject;
        feature.values.push_back(std::move(value));
      }
      // An object without a father goes to the feature set, so each object has an owner.
      if (object.father < 0) members.targets.push_back(static_cast<int>(i) + kFirstObject);
    }
    // Links count every link value of the document, as every command counts them: the part's
    // feature set and the feature set's members too.
    links_ += 1 + static_cast<long long>(members.targets.size());
    featureSet.values.push_back(std::move(members));
    return plan;
  }

  void Report(FreeCadImportReport& report) const {
    report.objects = static_cast<long long>(objects_.size());
    report.properties = properties_;
    report.attributes = attributes_;
    report.links = links_;
    report.skipped = skipped_;
    report.skippedByKind = skippedByKind_;
    // The list repeats every value of the file, so it is built only on request.
    report.expectations = options_.expectations ? Expectations() : std::string();
  }

  // The expectation list: every imported value as the file writes it, links by the Name of their
  // object, and the features nothing links to (the part, and the objects no link reaches).
  std::string Expectations() const {
    using Json = nlohmann::ordered_json;
    std::vector<bool> linked(objects_.size(), false);
    Json values = Json::array();
    for (const ImportedObject& object : objects_) {
      // The address difference is the object's index, as the vector is contiguous and the loop
      // runs by reference.
      if (object.father < 0) linked[static_cast<std::size_t>(&object - objects_.data())] = true;  // the set's
      for (const ImportedAttribute& attribute : object.attributes) {
        for (int target : attribute.value.targets) linked[static_cast<std::size_t>(target)] = true;
        const std::string kind = attribute.expectKind;
        // The kinds of lists end in 's' ("doubles", "links") and the single ones do not ("double",
        // "link"). back() needs a kind that is not empty.
        const bool list = kind.back() == 's';
        // A list is written as an array even with one element or none; a single value is its one
        // text, or "" when there is none. Attributes left without a value are listed too.
        Json xml = list ? Json(attribute.xml) : Json(attribute.xml.empty() ? std::string() : attribute.xml[0]);
        values.push_back(
            Json{{"object", object.name}, {"attribute", attribute.schema.name}, {"kind", kind}, {"xml", xml}});
      }
    }
    // Starts at 1 for the part, which nothing links to; each object left unmarked adds one more.
    int fatherless = 1;
    for (bool reached : linked) fatherless += reached ? 0 : 1;
    Json skipped = Json::object();
    for (const auto& [kind, count] : skippedByKind_) skipped[kind] = count;
    return Json{{"file", fileName_},         {"objects", objects_.size()},
                {"properties", properties_}, {"attributes", attributes_},
                {"links", links_},           {"skipped", skipped_},
                {"skippedByKind", skipped},  {"fatherless", fatherless},
                {"values", values}}
               .dump(1) +
           "\n";
  }

  // The name and the options are references to the caller's objects, so an Import must not outlive
  // them; the functions below use it as a temporary within one expression.
  const std::string& fileName_;
  FreeCadArchive archive_;
  const FreeCadImportOptions& options_;
  std::string documentLabel_;
  std::vector<ImportedObject> objects_;
  std::unordered_map<std::string, int> index_;
  std::unordered_set<std::string> aliases_;
  long long properties_ = 0, attributes_ = 0, links_ = 0, skipped_ = 0;
  std::map<std::string, long long> skippedByKind_;
};

}  // namespace
}  // namespace detail

Document ImportFreeCad(const std::string& path, FreeCadImportReport* report, const FreeCadImportOptions& options) {
  return detail::Import(path, detail::FreeCadArchive::OpenFile(path), options).Run(report);
}

// The bytes have no path, so fileName serves only to name the source in errors and in the
// expectation list.
Document ImportFreeCadBytes(std::string_view bytes, const std::string& fileName, FreeCadImportReport* report,
                            const FreeCadImportOptions& options) {
  return detail::Import(fileName, detail::FreeCadArchive::OpenBytes(bytes, fileName), options).Run(report);
}

// One line without a line break at its end; the reasons for skipped properties are left to
// skippedByKind.
std::string DescribeImport(const std::string& fileName, const FreeCadImportReport& report) {
  return "imported " + fileName + ": objects " + std::to_string(report.objects) + ", properties " +
         std::to_string(report.properties) + ", attributes " + std::to_string(report.attributes) + ", links " +
         std::to_string(report.links) + ", skipped " + std::to_string(report.skipped);
}

}  // namespace qor::embedded
