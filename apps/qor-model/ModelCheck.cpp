// check: the platform's consistency check, then every read service of the library over every
// attribute of every feature, each answer held against the value the model file gives, under a
// reference audit. With --expect, also the values of an expectation list (what `import` writes
// from a FreeCAD document alone), each link followed to its object, and the fatherless count.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "Commands.h"
#include "ModelJson.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedModelFiles.h"
#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"

namespace qor::model_tool {

// Compares a loaded model document with the JSON text it was loaded from. Check reads the text
// once, builds a Document and a separate Json tree from it, and hands both to a Checker, which
// asks the library for the values the tree names and turns both sides into text before comparing
// them. Counts and mismatches collect in one Tally that Check owns and the Checker updates by
// reference. The Checker's lifetime lies between two snapshots of the runtime's object and
// reference counts, so a reference still held after it is gone makes the run fail. Check then
// reports the tally and derives the exit status from it.
const char* const kCheckHelp = R"(usage: qor-model check FILE [--expect EXPECTATIONS] [--round-trip]

Loads the model file, runs the platform's consistency check on it, then reads every attribute of
every feature through the library's read services (single values, whole lists and each element,
lengths, octets, feature links, external objects, attribute references) and its identity
(display name, alias, UUID, owner, container, update state), and holds each answer against the
file. Every reference the reads take must be given back (the reference audit).

--expect EXPECTATIONS  also checks the values of an expectation list written by `import`
                       (each value as its source document writes it, each link by the name of
                       its object) and the number of fatherless features (those no link
                       designates, the part included when nothing designates it).

--round-trip           also writes the loaded document again and requires the very bytes of
                       FILE (true of every file that SaveDocument or `import` wrote).

FILE "-" reads the model file from standard input, --expect "-" the expectations.

--json                 the summary as one JSON object: {"file", "features", "attributes",
                       "values", "links", "mismatches", "inconsistencies": [TEXT],
                       "referencesBalanced", "sound"}

Prints mismatches to standard error and one summary line to standard output:
  checked FILE: features F, attributes A, values V, links L, mismatches M
F counts the features checked, A their attributes, V the values held against the file, L the
links of the model (the features its feature links, link-list elements, component elements and
attribute references designate, one per value), M the reads that differ from the file.
The exit status is 0 only when the model is consistent, every read matches and the audit balances.
)";

namespace {

using namespace qor::embedded;
using A = QORUtSpecAccess;
using M = QORUtSpecManagement;

// The platform's type code of a model file's type name.
int TypeCode(const std::string& name) {
  // Built on the first call and kept for later ones, since the lookup runs for each attribute
  // checked.
  static const std::map<std::string, TCKind> kCodes = {
      {"boolean", tk_boolean},     {"long", tk_long},         {"double", tk_double},
      {"octet", tk_octet},         {"string", tk_string},     {"specobject", tk_specobject},
      {"component", tk_component}, {"external", tk_external}, {"attrref", tk_attrref}};
  auto found = kCodes.find(name);
  // An unlisted name gives -1. "list" is not in the table, so callers pass the element type of a
  // list instead.
  return found == kCodes.end() ? -1 : static_cast<int>(found->second);
}

// The Checker increments these as it goes, except links, which Check sets once from the JSON
// model. One value can add more than one mismatch: a read with a wrong result code and a wrong
// answer adds two.
struct Tally {
  long long features = 0, attributes = 0, values = 0, links = 0, mismatches = 0;
};

// Construct it on a complete document, then call CheckModel and, if there is a list,
// CheckExpectations. It stores references to the document and the tally, so both must outlive it,
// and its two maps hold feature handles until it is destroyed. That is why Check ends its scope
// before taking the second reference count.
class Checker {
 public:
  Checker(const Document& document, Tally& tally) : document_(document), tally_(tally) {
    ZYMListValZYMBaseUnknown_var features;
    // Both indexes are filled from one query on the container. CheckModel looks features up by
    // alias, CheckExpectations by display name.
    M::GetFeaturesHavingInterface(ZYMBaseUnknown_var(document.container.get()), "ZYMISpecObject", features);
    // The library's lists count from 1, so the last valid index is Size() itself.
    for (int i = 1; i <= features.Size(); ++i) {
      // If two features share an alias or a display name, the later one in the list replaces the
      // earlier in that map.
      byAlias_[M::GetAlias(features[i]).Str()] = features[i];
      byName_[M::GetDisplayName(features[i]).Str()] = features[i];
    }
  }

  // Every feature of the model file against the document.
  void CheckModel(const Json& model) {
    // Startups are keyed by type and catalog together, so the same type name in two catalogs stays
    // apart. A missing catalog becomes "" here and in the feature lookup below, which makes the
    // two keys meet. The pointers refer into model, which outlives this map.
    std::map<std::pair<std::string, std::string>, const Json*> startups;
    for (const Json& startup : ListMember(model, "startups")) {
      startups[{startup.at("type").get<std::string>(), startup.value("catalog", "")}] = &startup;
    }
    const Json& features = model.at("features");
    for (std::size_t i = 0; i < features.size(); ++i) {
      const Json& feature = features[i];
      // A feature without an alias is looked up by its name. The name is read even when an alias
      // is present, so it is required in either case.
      const std::string alias = feature.value("alias", feature.at("name").get<std::string>());
      const std::string where = "/features/" + std::to_string(i);
      auto found = byAlias_.find(alias);
      if (found == byAlias_.end()) {
        // One mismatch stands for the whole feature: its identity and attributes are skipped, and
        // it is not added to the feature or attribute counts.
        Mismatch(where, "a feature with the alias \"" + alias + "\"", "none");
        continue;
      }
      ++tally_.features;
      CheckIdentity(found->second, feature, where);
      // The attributes to check are those declared by the feature's startup followed by those
      // added to the feature itself. With 3 declared and 2 added, 5 attributes are counted,
      // whether or not they have values.
      std::vector<const Json*> schemas;
      auto startup = startups.find({feature.at("type").get<std::string>(), feature.value("catalog", "")});
      if (startup != startups.end()) {
        for (const Json& schema : ListMember(*startup->second, "attributes")) schemas.push_back(&schema);
      }
      for (const Json& schema : ListMember(feature, "added")) schemas.push_back(&schema);
      // This is a copy, and the value pointers taken below point into it, so it has to live until
      // the schema loop ends.
      const Json values = feature.value("attributes", Json::object());
      for (const Json* schema : schemas) {
        const std::string name = schema->at("name").get<std::string>();
        ++tally_.attributes;
        // A null pointer means the file assigns no value. CheckAttribute then expects
        // HasValueAssigned to be false and the reads to give the defaults.
        const Json* value = values.contains(name) ? &values.at(name) : nullptr;
        CheckAttribute(found->second, *schema, value, where + "/attributes/" + name);
      }
    }
  }

  // The expectation list of an import: values as the source wrote them, features by name.
  void CheckExpectations(const Json& expected) {
    for (const Json& entry : expected.at("values")) {
      const std::string object = entry.at("object").get<std::string>();
      const std::string attribute = entry.at("attribute").get<std::string>();
      const std::string where = object + "." + attribute;
      auto found = byName_.find(object);
      if (found == byName_.end()) {
        Mismatch(where, "a feature named \"" + object + "\"", "none");
        continue;
      }
      // The expected value is passed on as JSON because, depending on the kind, it is either one
      // string or an array of strings.
      CheckExpected(found->second, attribute, entry.at("kind").get<std::string>(), entry.at("xml"), where);
    }
    const int fatherless = M::GetFatherlessFeatureCount(document_.container, nullptr);
    // Counted by hand because this comparison is made on integers and does not go through Compare.
    ++tally_.values;
    if (fatherless != expected.at("fatherless").get<int>()) {
      Mismatch("GetFatherlessFeatureCount", std::to_string(expected.at("fatherless").get<int>()),
               std::to_string(fatherless));
    }
  }

 private:
  // Mismatches go to standard error, which leaves standard output to the summary line or the JSON
  // object.
  void Mismatch(const std::string& where, const std::string& expected, const std::string& read) {
    ++tally_.mismatches;
    std::cerr << "mismatch at " << where << ": expected " << expected << ", read " << read << "\n";
  }
  // Both sides must already be in the same text form, since equality is exact. The value is
  // counted whether it matches or not.
  void Compare(const std::string& where, const std::string& expected, const std::string& read) {
    ++tally_.values;
    if (expected != read) Mismatch(where, expected, read);
  }
  // A result code is not counted as a value, but a wrong one does count as a mismatch.
  void CompareCode(const std::string& where, HRESULT expected, HRESULT read) {
    if (expected != read) Mismatch(where, "result " + std::to_string(expected), "result " + std::to_string(read));
  }

  static std::string Text(double value) {
    // Handled before formatting, because a stream may print a NaN with a sign or in another
    // spelling, and NaN never equals itself as a number.
    if (std::isnan(value)) return "NaN";
    std::ostringstream text;
    // Seventeen significant digits tell any two different doubles apart, so comparing the texts is
    // as strict as comparing the numbers. 0.1 becomes "0.10000000000000001" on both sides.
    text.precision(17);
    text << value;
    return text.str();
  }
  static std::string FileReal(const Json& value) {
    // A real may be stored as a string, which covers values JSON numbers cannot express. "NaN" is
    // kept as it is; other text goes through strtod and Text, so its spelling in the file does not
    // matter.
    if (value.is_string())
      return value.get<std::string>() == "NaN" ? "NaN" : Text(std::strtod(value.get<std::string>().c_str(), nullptr));
    // An integer in the file is converted as well: 5 and 5.0 both read as "5".
    return Text(value.get<double>());
  }
  // How a link target reads: its alias, or "(none)".
  static std::string AliasOf(const ZYMBaseUnknown_var& feature) {
    return feature ? M::GetAlias(feature).Str() : "(none)";
  }
  // A null link gives the same "(none)" as AliasOf gives for an empty handle, so an unset link
  // compares equal on both sides.
  static std::string FileLink(const Json& value) { return value.is_null() ? "(none)" : value.get<std::string>(); }

  void CheckIdentity(const ZYMBaseUnknown_var& feature, const Json& file, const std::string& where) {
    Compare(where + "/name", file.at("name").get<std::string>(), M::GetDisplayName(feature).Str());
    ZYMUnicodeString uuid;
    // The UUID must be readable for each feature, but its text is compared only when the file
    // states one.
    CompareCode(where + "/uuid", S_OK, M::GetObjectUUID(feature, uuid));
    if (file.contains("uuid")) Compare(where + "/uuid", file.at("uuid").get<std::string>(), uuid.Str());
    // A father of null in the file requires that the feature has no owner. When the key is absent,
    // the owner is not checked.
    if (file.contains("father")) Compare(where + "/father", FileLink(file.at("father")), AliasOf(M::GetOwner(feature)));
    // A file that says nothing about the update state expects the feature to be out of date.
    Compare(where + "/upToDate", file.value("upToDate", false) ? "true" : "false",
            M::IsUpToDate(feature) ? "true" : "false");
    Compare(where + "/container", "true", M::IsInContainer(feature, document_.container) ? "true" : "false");
  }

  void CheckAttribute(const ZYMBaseUnknown_var& feature, const Json& schema, const Json* value,
                      const std::string& where) {
    const std::string name = schema.at("name").get<std::string>();
    const std::string type = schema.at("type").get<std::string>();
    const bool list = type == "list";
    // From here on, kind is the type of one value: a list of "double" and a single "double" both
    // give "double", and the list flag tells them apart.
    const std::string kind = list ? schema.at("elementType").get<std::string>() : type;
    Compare(where + " (HasAttribute)", "true", A::HasAttribute(feature, name) ? "true" : "false");
    // A list reports the type of its elements.
    Compare(where + " (GetAttributeType)", std::to_string(TypeCode(kind)),
            std::to_string(A::GetAttributeType(feature, name)));
    Compare(where + " (HasValueAssigned)", value ? "true" : "false",
            A::HasValueAssigned(feature, name) ? "true" : "false");
    // Stands in for an unassigned value: an empty array for a list, null for a single value. It is
    // a named local because the reference below may bind to it.
    const Json none = list ? Json::array() : Json();
    const Json& file = value ? *value : none;
    // Octets leave before the list branch because the file holds them as one hexadecimal string,
    // not as an array of elements.
    if (kind == "octet") return CheckOctets(feature, name, value ? value->get<std::string>() : "", where);
    if (!list) return CheckSingle(feature, name, kind, file, where);
    // Starts at -1, which no file size equals, so a call that writes no length shows up as a
    // mismatch.
    int length = -1;
    CompareCode(where, S_OK, A::GetArrLength(feature, name, &length));
    Compare(where + " (GetArrLength)", std::to_string(file.size()), std::to_string(length));
    CheckList(feature, name, kind, file, where);
  }

  void CheckOctets(const ZYMBaseUnknown_var& feature, const std::string& name, const std::string& hex,
                   const std::string& where) {
    _SEQUENCE_octet octets;
    CompareCode(where, S_OK, A::GetListOctet(feature, name, octets));
    std::string read;
    // Each octet becomes two lower-case digits, high half first: 0xAF gives 10 and 15, so "af".
    // The file's text has to use lower case as well to match.
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < octets._length(); ++i) {
      read += kDigits[octets[i] >> 4];
      read += kDigits[octets[i] & 0x0F];
    }
    Compare(where + " (GetListOctet)", hex, read);
  }

  // For an unassigned value the reads must still succeed and give a default: false, 0, an empty
  // string or no object. Attribute references are the exception, as their read must fail. The
  // locals start at these same defaults.
  void CheckSingle(const ZYMBaseUnknown_var& feature, const std::string& name, const std::string& kind,
                   const Json& file, const std::string& where) {
    if (kind == "boolean") {
      bool read = false;
      CompareCode(where, S_OK, A::GetBool(feature, name, &read));
      Compare(where + " (GetBool)", file.is_null() ? "false" : file.dump(), read ? "true" : "false");
    } else if (kind == "long") {
      int read = 0;
      CompareCode(where, S_OK, A::GetInt(feature, name, &read));
      // The file's number is compared as its JSON text, so 42 is held against "42".
      Compare(where + " (GetInt)", file.is_null() ? "0" : file.dump(), std::to_string(read));
    } else if (kind == "double") {
      double read = 0;
      CompareCode(where, S_OK, A::GetDouble(feature, name, &read));
      Compare(where + " (GetDouble)", file.is_null() ? "0" : FileReal(file), Text(read));
    } else if (kind == "string") {
      ZYMUnicodeString read;
      CompareCode(where, S_OK, A::GetString(feature, name, &read));
      Compare(where + " (GetString)", file.is_null() ? "" : file.get<std::string>(), read.Str());
    } else if (kind == "specobject" || kind == "component") {
      ZYMBaseUnknown_var read;
      CompareCode(where, S_OK, A::GetFeature(feature, name, read));
      Compare(where + " (GetFeature)", FileLink(file), AliasOf(read));
    } else if (kind == "external") {
      ZYMBaseUnknown_var read;
      CompareCode(where, S_OK, A::GetExternalObject(feature, name, read, 0));
      Compare(where + " (GetExternalObject)", FileLink(file), Identifier(read));
    } else if (kind == "attrref") {
      ZYMBaseUnknown_var read;
      ZYMUnicodeString text;
      // The index -1 is passed for a single reference, where CheckList passes the element's
      // position.
      const HRESULT code = A::GetAttribute(feature, name, read, &text, -1);
      // An unassigned reference must answer E_FAIL. There is then no feature or attribute name to
      // compare, so no value is counted for it.
      CompareCode(where, file.is_null() ? E_FAIL : S_OK, code);
      if (!file.is_null()) CompareReference(where + " (GetAttribute)", file, read, text);
    }
  }

  void CompareReference(const std::string& where, const Json& file, const ZYMBaseUnknown_var& read,
                        const ZYMUnicodeString& text) {
    // Feature and attribute are joined into one text and count as one value. A reference to
    // attribute Length of the feature with alias Pad reads "Pad.Length"; without a feature it
    // reads "(none).Length".
    Compare(where, FileLink(file.at("feature")) + "." + file.at("attribute").get<std::string>(),
            AliasOf(read) + "." + text.Str());
  }

  static std::string Identifier(const ZYMBaseUnknown_var& object) {
    // The identifier comes from the linkable interface. An object that does not give that
    // interface reads as "(none)", like an empty handle.
    ZYMILinkableObject_var linkable(object.get());
    return linkable ? linkable->GetIdentifier().Str() : "(none)";
  }

  // A list read whole, and (where the library reads one element by its index) element by element: each
  // read must give the file's list, element i being `expected(i)` and a read value shown as `shown(v)`.
  template <typename Whole, typename Element, typename ReadWhole, typename Expected, typename Shown,
            typename ReadElement>
  void CheckListReads(const std::string& where, const std::string& service, int size, ReadWhole readWhole,
                      Expected expected, Shown shown, ReadElement readElement) {
    Whole whole;
    CompareCode(where, S_OK, readWhole(whole));
    Compare(where + " (" + service + ")", std::to_string(size), std::to_string(whole.Size()));
    // Bounded by both sizes, so a list of the wrong length, already reported above, is never read
    // past its end.
    for (int i = 0; i < size && i < whole.Size(); ++i) {
      const std::string at = where + "/" + std::to_string(i);
      const std::string want = expected(i);
      // The whole list counts from 1 and the by-index services from 0: file element 0 is whole[1]
      // here and index 0 below.
      Compare(at + " (" + service + ")", want, shown(whole[i + 1]));
      // A caller without a by-index service passes nullptr. The branch is then dropped at compile
      // time, which it has to be, since nullptr cannot be called.
      if constexpr (!std::is_same_v<ReadElement, std::nullptr_t>) {
        // Value-initialised, so a read that writes nothing is compared as 0 or an empty value and
        // not as an indeterminate one. The result code of the read by index is not looked at.
        Element element{};
        readElement(i, element);
        Compare(at + " (" + service + " by index)", want, shown(element));
      }
    }
  }

  void CheckList(const ZYMBaseUnknown_var& feature, const std::string& name, const std::string& kind, const Json& file,
                 const std::string& where) {
    const int size = static_cast<int>(file.size());
    // These run only for positions inside the file's array, as CheckListReads calls them with i
    // below size.
    const auto fileText = [&](int i) { return file[i].get<std::string>(); };
    const auto fileLink = [&](int i) { return FileLink(file[i]); };
    if (kind == "boolean" || kind == "long") {
      // Booleans are read through the integer service, so a true in the file is expected as "1"
      // and a false as "0".
      CheckListReads<ZYMRawCollint, int>(
          where, "GetIntArr", size, [&](ZYMRawCollint& whole) { return A::GetIntArr(feature, name, whole); },
          [&](int i) { return kind == "boolean" ? (file[i].get<bool>() ? "1" : "0") : file[i].dump(); },
          [](int value) { return std::to_string(value); },
          [&](int i, int& element) { A::GetIntArr(feature, name, i, &element); });
    } else if (kind == "double") {
      CheckListReads<ZYMRawColldouble, double>(
          where, "GetDoubleArr", size, [&](ZYMRawColldouble& whole) { return A::GetDoubleArr(feature, name, whole); },
          [&](int i) { return FileReal(file[i]); }, [](double value) { return Text(value); },
          [&](int i, double& element) { A::GetDoubleArr(feature, name, i, &element); });
    } else if (kind == "string") {
      CheckListReads<ZYMListValZYMUnicodeString, ZYMUnicodeString>(
          where, "GetStringArr", size,
          [&](ZYMListValZYMUnicodeString& whole) { return A::GetStringArr(feature, name, whole); }, fileText,
          [](const ZYMUnicodeString& value) { return value.Str(); },
          [&](int i, ZYMUnicodeString& element) { A::GetStringArr(feature, name, i, &element); });
    } else if (kind == "specobject" || kind == "component") {
      CheckListReads<ZYMListValZYMBaseUnknown_var, ZYMBaseUnknown_var>(
          where, "GetFeatureArr", size,
          [&](ZYMListValZYMBaseUnknown_var& whole) { return A::GetFeatureArr(feature, name, whole); }, fileLink,
          [](const ZYMBaseUnknown_var& value) { return AliasOf(value); },
          [&](int i, ZYMBaseUnknown_var& element) { A::GetFeatureArr(feature, name, i, element); });
    } else if (kind == "external") {
      // The library reads external objects as a whole list only.
      CheckListReads<ZYMListValZYMBaseUnknown_var, ZYMBaseUnknown_var>(
          where, "GetExternalObjectArr", size,
          [&](ZYMListValZYMBaseUnknown_var& whole) { return A::GetExternalObjectArr(feature, name, whole); }, fileLink,
          [](const ZYMBaseUnknown_var& value) { return Identifier(value); }, nullptr);
    } else if (kind == "attrref") {
      // Attribute references are read by index alone. The list's length has already been compared
      // in CheckAttribute.
      for (int i = 0; i < size; ++i) {
        ZYMBaseUnknown_var read;
        ZYMUnicodeString text;
        CompareCode(where + "/" + std::to_string(i), S_OK, A::GetAttribute(feature, name, read, &text, i));
        CompareReference(where + "/" + std::to_string(i) + " (GetAttribute)", file[i], read, text);
      }
    }
  }

  // One expected value in the source's own text: the reads must give what that text says.
  void CheckExpected(const ZYMBaseUnknown_var& feature, const std::string& name, const std::string& kind,
                     const Json& xml, const std::string& where) {
    // The calls in this method are judged by the value they deliver, not by their result codes.
    // The locals are initialised so that a read that fails without writing is still compared with
    // something definite.
    if (kind == "string") {
      ZYMUnicodeString read;
      A::GetString(feature, name, &read);
      Compare(where, xml.get<std::string>(), read.Str());
    } else if (kind == "boolean") {
      bool read = false;
      A::GetBool(feature, name, &read);
      // Only the exact text "true" expects true; any other text expects false.
      Compare(where, xml.get<std::string>() == "true" ? "true" : "false", read ? "true" : "false");
    } else if (kind == "long") {
      int read = 0;
      A::GetInt(feature, name, &read);
      // The source text is parsed and printed again, so a different spelling of the same number is
      // no mismatch: "007" is expected as "7".
      Compare(where, std::to_string(std::strtol(xml.get<std::string>().c_str(), nullptr, 10)), std::to_string(read));
    } else if (kind == "double") {
      double read = 0;
      A::GetDouble(feature, name, &read);
      // Both sides pass through Text, so "1.50" in the source and a stored 1.5 both become "1.5".
      Compare(where, Text(std::strtod(xml.get<std::string>().c_str(), nullptr)), Text(read));
    } else if (kind == "strings" || kind == "longs" || kind == "doubles") {
      int length = -1;
      A::GetArrLength(feature, name, &length);
      Compare(where + " (length)", std::to_string(xml.size()), std::to_string(length));
      // Runs over the expected elements even when the document's list is shorter, so the missing
      // positions are read and compared too.
      for (int i = 0; i < static_cast<int>(xml.size()); ++i) {
        const std::string raw = xml[i].get<std::string>();
        const std::string at = where + "/" + std::to_string(i);
        if (kind == "strings") {
          ZYMUnicodeString read;
          A::GetStringArr(feature, name, i, &read);
          Compare(at, raw, read.Str());
        } else if (kind == "longs") {
          int read = 0;
          A::GetIntArr(feature, name, i, &read);
          Compare(at, std::to_string(std::strtol(raw.c_str(), nullptr, 10)), std::to_string(read));
        } else {
          double read = 0;
          A::GetDoubleArr(feature, name, i, &read);
          Compare(at, Text(std::strtod(raw.c_str(), nullptr)), Text(read));
        }
      }
    } else if (kind == "link") {
      ZYMBaseUnknown_var read;
      A::GetFeature(feature, name, read);
      // Links are matched by display name here, not by alias as in CheckModel. An empty text
      // expects a link that designates nothing.
      Compare(where, xml.get<std::string>(), read ? M::GetDisplayName(read).Str() : "");
    } else if (kind == "links") {
      ZYMListValZYMBaseUnknown_var whole;
      A::GetFeatureArr(feature, name, whole);
      Compare(where + " (length)", std::to_string(xml.size()), std::to_string(whole.Size()));
      // Stops at the shorter of the two lists, since whole is indexed directly; a difference in
      // length was reported just above.
      for (int i = 0; i < static_cast<int>(xml.size()) && i < whole.Size(); ++i) {
        ZYMBaseUnknown_var element;
        A::GetFeatureArr(feature, name, i, element);
        const std::string expected = xml[i].get<std::string>();
        // The same element is checked twice, from the whole list at i + 1 and from the by-index
        // read at i, which adds two values to the tally.
        Compare(where + "/" + std::to_string(i), expected, whole[i + 1] ? M::GetDisplayName(whole[i + 1]).Str() : "");
        Compare(where + "/" + std::to_string(i) + " (by index)", expected,
                element ? M::GetDisplayName(element).Str() : "");
      }
    } else {
      // An unknown kind fails the check, so an entry that cannot be compared does not pass
      // unnoticed.
      Mismatch(where, "a known kind", "\"" + kind + "\"");
    }
  }

  const Document& document_;
  Tally& tally_;
  std::map<std::string, ZYMBaseUnknown_var> byAlias_;
  std::map<std::string, ZYMBaseUnknown_var> byName_;
};

}  // namespace

int Check(const Arguments& arguments) {
  const CommandLine line = ParseCommandLine(arguments, "check", {"--round-trip", "--json"}, {"--expect"}, 1, 1);
  if (!line.ok) return kUsageStatus;
  const std::string& file = line.operands[0];
  const std::string expectations = line.Value("--expect");
  // Standard input can be read through only once, so the second reader would find it empty.
  if (file == "-" && expectations == "-") {
    std::cerr << "qor-model check: standard input can be only one of FILE and --expect\n";
    return kUsageStatus;
  }
  Tally tally;
  std::vector<std::string> inconsistent;
  bool balanced = true;
  {
    // The text is kept because it serves three times: for the document, for the JSON model and for
    // the round-trip comparison. Reading the input again would not work for standard input.
    const std::string text = ReadInput(file);
    Document document = ReadModelText(text, InputName(file));
    inconsistent = CheckConsistency(document);
    for (const std::string& broken : inconsistent) std::cerr << "inconsistent: " << broken << "\n";
    const Json model = ParseModelJson(text);
    // Stays null without --expect, and that null is what skips CheckExpectations below.
    const Json expected =
        expectations.empty() ? Json() : ParseJsonText(ReadInput(expectations), InputName(expectations));
    tally.links = CountLinks(model);
    // Taken once the document is loaded, so the objects the document itself holds are in both
    // snapshots and cancel out.
    const ZYMRuntimeCounts before = ZYMGetRuntimeCounts();
    {
      Checker checker(document, tally);
      checker.CheckModel(model);
      if (!expected.is_null()) checker.CheckExpectations(expected);
    }
    const ZYMRuntimeCounts after = ZYMGetRuntimeCounts();
    if (line.Has("--round-trip")) {
      // The round trip counts as one value, and as at most one mismatch however much of the text
      // differs. It runs after the second snapshot, so it has no part in the reference audit.
      ++tally.values;
      if (WriteModelText(document) != text) {
        std::cerr << "round trip: the document written again differs from " << InputName(file) << "\n";
        ++tally.mismatches;
      }
    }
    // Any difference fails, in either direction: a reference kept and a reference released once
    // too often both count as unbalanced.
    if (!(before == after)) {
      std::cerr << "reference audit: live objects " << before.liveObjects << " -> " << after.liveObjects
                << ", references " << before.references << " -> " << after.references << "\n";
      balanced = false;
    }
  }
  // Inconsistencies and a failed audit are kept apart from the mismatch count, so a run can report
  // 0 mismatches and still not be sound.
  const bool sound = inconsistent.empty() && balanced && tally.mismatches == 0;
  if (line.Has("--json")) {
    const Json json = {
        {"file", InputName(file)},         {"features", tally.features},     {"attributes", tally.attributes},
        {"values", tally.values},          {"links", tally.links},           {"mismatches", tally.mismatches},
        {"inconsistencies", inconsistent}, {"referencesBalanced", balanced}, {"sound", sound}};
    WriteOutput("-", json.dump(2) + "\n");
  } else {
    WriteOutput("-", "checked " + InputName(file) + ": features " + std::to_string(tally.features) + ", attributes " +
                         std::to_string(tally.attributes) + ", values " + std::to_string(tally.values) + ", links " +
                         std::to_string(tally.links) + ", mismatches " + std::to_string(tally.mismatches) + "\n");
  }
  // An unsound model gives 1, which callers can tell from the 2 returned for a command line that
  // cannot be run.
  return sound ? 0 : 1;
}

}  // namespace qor::model_tool
