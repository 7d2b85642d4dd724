/*
 * Covers the values that are more than one scalar or feature: lists of numbers and strings,
 * octets, external objects and attribute references, then counts the features nothing refers to.
 * Two features are created in the given document; the helpers fill and edit the pattern's
 * attributes, and the last one makes the pattern refer to the note. That reference has to be in
 * place before the count, because it keeps the note out of it. The helpers share formatting
 * functions that turn lists and handles into text.
 */
#include "TourValues.h"

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "QORUtGatherFatherless.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TourOutput.h"

namespace tour {
namespace {

using qor::embedded::DefineStartup;

// A pattern of instances with list attributes, an external fixture list and an attribute
// reference; a note whose text a pattern can refer to.
void DefineValueStartups() {
  // The attribute types decide which calls below apply: the two value lists take the Arr calls,
  // "Thumbnail" the octet calls, "Fixtures" the external-object calls, and "Annotation" a feature
  // together with an attribute name.
  DefineStartup({.type = "TourPattern",
                 .catalog = "Tour",
                 .supertype = "",
                 .attributes = {{"Spacings", tk_list, tk_double},
                                {"Labels", tk_list, tk_string},
                                {"Thumbnail", tk_octet},
                                {"Fixtures", tk_list, tk_external},
                                {"Annotation", tk_attrref}}});
  DefineStartup({.type = "TourNote", .catalog = "Tour", .supertype = "", .attributes = {{"Text", tk_string}}});
}

// Gives "nothing" for a null pointer or an object without the feature interface, so an attribute
// reference that could not be read still prints.
std::string NameOf(ZYMBaseUnknown* feature) {
  const ZYMISpecObject_var specObject(feature);
  return specObject ? specObject->GetDisplayName().Str() : std::string("nothing");
}

// Works for any list with Size() and positions that start at 1; format turns one element into
// something a stream can write. An empty list gives "[]".
template <class List, class Format>
std::string Listed(const List& list, Format format) {
  std::ostringstream text;
  text << "[";
  for (int position = 1; position <= list.Size(); ++position)
    text << (position > 1 ? ", " : "") << format(list[position]);
  text << "]";
  return text.str();
}

// A stream's default format drops trailing zeros, so 10.0 prints as 10 and 12.5 as 12.5, where
// std::to_string would give 10.000000.
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Gives "?" when the handle is empty or the object has no linkable interface, so one such element
// does not stop the listing.
std::string IdentifierOf(const ZYMBaseUnknown_var& object) {
  const ZYMILinkableObject_var linkable(object);
  return linkable ? linkable->GetIdentifier().Str() : std::string("?");
}

// Writes each fatherless feature's name as the count finds it.
class ShowFatherless : public QORUtGatherFatherless {
 public:
  // Keeps a reference, so the stream must outlive the gatherer.
  explicit ShowFatherless(std::ostream& out) : out_(out) {}
  // Called back from inside the count, so these lines are printed before the total.
  void Gather(const ZYMUnicodeString& displayName) override { Show(out_, "fatherless: " + displayName.Str()); }

 private:
  std::ostream& out_;
};

void TourLists(std::ostream& out, ZYMBaseUnknown* pattern) {
  Step(out, "Write the pattern's spacings as a whole list, then read them back.");
  const ZYMRawColldouble spacings{10.0, 12.5, 15.0};
  Show(out, "SetDoubleArr(Pattern, \"Spacings\", [10, 12.5, 15]) -> " +
                Code(QORUtSpecAccess::SetDoubleArr(pattern, "Spacings", spacings)));
  ZYMRawColldouble read;
  QORUtSpecAccess::GetDoubleArr(pattern, "Spacings", read);
  Show(out, "GetDoubleArr(Pattern, \"Spacings\") = " + Listed(read, Number));

  Step(out, "Edit one element by its 0-based index, remove the first, and ask the length.");
  // Index 1 is the second element, so [10, 12.5, 15] becomes [10, 13, 15]. Removing index 0 then
  // leaves [13, 15], with a length of 2.
  Show(out, "SetDoubleArr(Pattern, \"Spacings\", 1, 13.0) -> " +
                Code(QORUtSpecAccess::SetDoubleArr(pattern, "Spacings", 1, 13.0)));
  Show(out,
       "RemoveFromArr(Pattern, \"Spacings\", 0) -> " + Code(QORUtSpecAccess::RemoveFromArr(pattern, "Spacings", 0)));
  int length = 0;
  QORUtSpecAccess::GetArrLength(pattern, "Spacings", &length);
  QORUtSpecAccess::GetDoubleArr(pattern, "Spacings", read);
  Show(out, "now " + Listed(read, Number) + ", GetArrLength = " + std::to_string(length));

  Step(out, "Read a list of strings element by element; an index with no position (INT_MAX) is refused.");
  QORUtSpecAccess::SetStringArr(pattern, "Labels", ZYMListValZYMUnicodeString{"left", "middle", "right"});
  ZYMUnicodeString label;
  // Index 2 is the third label, "right". The same variable goes into the refused read below, so
  // the value printed there shows what the refusal does to it.
  QORUtSpecAccess::GetStringArr(pattern, "Labels", 2, &label);
  Show(out, "GetStringArr(Pattern, \"Labels\", 2) = \"" + label.Str() + "\"");
  // Positions start at 1, so an index stands for the position one above it. For INT_MAX that sum
  // does not fit in an int, which makes it the edge case to try.
  const HRESULT refused = QORUtSpecAccess::GetStringArr(pattern, "Labels", INT_MAX, &label);
  Show(out, "GetStringArr(Pattern, \"Labels\", INT_MAX) -> " + Code(refused) + ", value now \"" + label.Str() + "\"");

  Step(out, "An octet list (a thumbnail) is written and read whole; an unknown name answers E_FAIL.");
  const _SEQUENCE_octet thumbnail{0x89, 0x50, 0x4E, 0x47};
  Show(out, "SetListOctet(Pattern, \"Thumbnail\", 4 bytes) -> " +
                Code(QORUtSpecAccess::SetListOctet(pattern, "Thumbnail", thumbnail)));
  _SEQUENCE_octet bytes;
  QORUtSpecAccess::GetListOctet(pattern, "Thumbnail", bytes);
  Show(out, "GetListOctet(Pattern, \"Thumbnail\") read " + std::to_string(bytes._length()) + " bytes");
  // "Preview" is not among the attributes the start-up declares, so this read has nothing to find.
  Show(out, "GetListOctet(Pattern, \"Preview\") -> " + Code(QORUtSpecAccess::GetListOctet(pattern, "Preview", bytes)));

  Step(out, "RemoveAll empties a list.");
  Show(out, "RemoveAll(Pattern, \"Labels\") -> " + Code(QORUtSpecAccess::RemoveAll(pattern, "Labels")));
  // The variable still holds the length of the spacings, so a 0 printed below comes from this read
  // and not from its starting value.
  QORUtSpecAccess::GetArrLength(pattern, "Labels", &length);
  Show(out, "GetArrLength(Pattern, \"Labels\") = " + std::to_string(length));
}

void TourExternalObjects(std::ostream& out, ZYMBaseUnknown* pattern) {
  Step(out, "Attach two fixtures, objects from outside the model, to the pattern; list them.");
  // The temporary handle lives until the end of the full expression, so the object is still alive
  // when the named handle takes its pointer.
  const ZYMBaseUnknown_var clamp(qor::embedded::CreateExternalObject("clamp-A").get());
  const ZYMBaseUnknown_var vice(qor::embedded::CreateExternalObject("vice-B").get());
  Show(out, "AppendExternalObject(Pattern, \"Fixtures\", clamp-A) -> " +
                Code(QORUtSpecAccess::AppendExternalObject(pattern, "Fixtures", clamp)));
  Show(out, "AppendExternalObject(Pattern, \"Fixtures\", vice-B) -> " +
                Code(QORUtSpecAccess::AppendExternalObject(pattern, "Fixtures", vice)));
  ZYMListValZYMBaseUnknown_var fixtures;
  QORUtSpecAccess::GetExternalObjectArr(pattern, "Fixtures", fixtures);
  Show(out, "GetExternalObjectArr(Pattern, \"Fixtures\") = " + Listed(fixtures, IdentifierOf));

  Step(out, "Read one back by its position (the modeler's own, 1 is the first), then remove it.");
  ZYMBaseUnknown_var first;
  // Position 1 is the fixture appended first, clamp-A. The element calls on the spacings and
  // labels count from 0 instead, so an index cannot be carried over from one kind of call to the
  // other.
  QORUtSpecAccess::GetExternalObject(pattern, "Fixtures", first, 1);
  Show(out, "GetExternalObject(Pattern, \"Fixtures\", 1) = " + IdentifierOf(first));
  // The fixture is named by its object, not by its position, so the same call can be repeated
  // below after the list has changed.
  Show(out, "RemoveExternalObject(Pattern, \"Fixtures\", clamp-A) -> " +
                Code(QORUtSpecAccess::RemoveExternalObject(pattern, "Fixtures", clamp)));
  Show(out, "removed again -> " + Code(QORUtSpecAccess::RemoveExternalObject(pattern, "Fixtures", clamp)) +
                " (it is no longer there)");
  // Empties the local list before it is filled again, so the line below shows what the second read
  // returns and no entries left from the first.
  fixtures.RemoveAll(1);
  QORUtSpecAccess::GetExternalObjectArr(pattern, "Fixtures", fixtures);
  Show(out, "the fixtures now: " + Listed(fixtures, IdentifierOf));
}

void TourAttributeReference(std::ostream& out, ZYMBaseUnknown* pattern, ZYMBaseUnknown* note) {
  Step(out, "Write an attribute reference: the pattern's annotation designates the note's \"Text\".");
  Show(out, "SetAttribute(Pattern, \"Annotation\", Note, \"Text\") -> " +
                Code(QORUtSpecAccess::SetAttribute(pattern, "Annotation", note, "Text")));
  ZYMBaseUnknown_var referenced;
  ZYMUnicodeString attribute;
  // Read in its own statement, because the line below prints the code together with the two values
  // this call fills in.
  const HRESULT read = QORUtSpecAccess::GetAttribute(pattern, "Annotation", referenced, &attribute, -1);
  Show(out, "GetAttribute(Pattern, \"Annotation\") -> " + Code(read) + ": " + NameOf(referenced) + ", \"" +
                attribute.Str() + "\"");
}

}  // namespace

void TourValues(std::ostream& out, const qor::embedded::Document& document) {
  Section(out, "List values, external objects and attribute references");
  DefineValueStartups();
  // Both features are made in the document itself, so the count at the end takes them into account
  // along with the rest of the part.
  const ZYMISpecObject_var pattern = qor::embedded::CreateFeature(document, "TourPattern", "", "Tour");
  const ZYMISpecObject_var note = qor::embedded::CreateFeature(document, "TourNote", "", "Tour");
  Show(out, "Two more features in the part: " + NameOf(pattern) + " and " + NameOf(note) + ".");

  TourLists(out, pattern);
  TourExternalObjects(out, pattern);
  // Must come before the count below: the reference written here is what makes the note a feature
  // that something refers to.
  TourAttributeReference(out, pattern, note);

  Section(out, "Fatherless features");
  Step(out,
       "Count and name the part's features that nothing refers to (the note is not one: the pattern refers to it).");
  ShowFatherless gatherer(out);
  // The gatherer is passed by address and used during the call, so it has to be alive until the
  // count returns.
  const int count = QORUtSpecManagement::GetFatherlessFeatureCount(document.container, &gatherer);
  Show(out, "GetFatherlessFeatureCount(Part) = " + std::to_string(count));
}

}  // namespace tour
