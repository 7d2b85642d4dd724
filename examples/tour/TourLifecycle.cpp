/*
 * Takes a small family of features through its whole life in the given document: creation, owner
 * lookup, description, aliases, update and deletion. The start-ups are defined first, since the
 * creation calls name them. A body owns drills and a drill owns a profile; the later steps work on
 * these same objects through local handles, so their order matters, and the deletion of the body
 * comes last. Results are printed as codes, names and yes-or-no answers, and the debug switches
 * and the debug output sink are changed just for the steps that need them.
 */
#include "TourLifecycle.h"

#include <cstdint>
#include <string>

#include "QOREmbeddedPlatform.h"
#include "QORUtSpecAccess.h"
#include "QORUtSpecManagement.h"
#include "TourOutput.h"
#include "ZYMError.h"

namespace tour {
namespace {

// The start-ups are defined under this name and the creation calls pass it again, so both sides
// must use the same one. It keeps these types apart from those in the "Tour" catalog.
constexpr const char* kCatalog = "TourLifecycle";

// A body (a shape-modeler feature) holds drills; each drill owns the profile it is drilled along.
// A drill's update needs a positive diameter: without one it raises a platform error.
void DefineLifecycleStartups() {
  using qor::embedded::DefineStartup;
  // Drills, like the drill's Profile below, is declared tk_component, where the pad's profile in
  // the model is tk_specobject. The owner walk and the final deletion rely on these being owning
  // links.
  DefineStartup({.type = "TourBody",
                 .catalog = kCatalog,
                 .attributes = {{"Drills", tk_list, tk_component}},
                 .shapeModeler = true});
  DefineStartup({.type = "TourProfile", .catalog = kCatalog, .attributes = {{"Plane", tk_string}}});
  DefineStartup({.type = "TourDrill",
                 .catalog = kCatalog,
                 .attributes = {{"Diameter", tk_double}, {"Profile", tk_component}},
                 .update = [](ZYMISpecObject* drill) -> HRESULT {
                   // Starts at zero so that a read that yields no value still fails the test
                   // below. A diameter of exactly 0 is refused as well; 5.0 passes and the update
                   // returns S_OK.
                   double diameter = 0.0;
                   QORUtSpecAccess::GetDouble(drill, "Diameter", &diameter);
                   // This leaves the update by an exception, not by a return value; the step that
                   // updates a drill without a diameter shows it coming back as a result code.
                   if (diameter <= 0.0) ZYMThrowError("TourDrillNoDiameter", "a drill needs a positive diameter");
                   return S_OK;
                 }});
}

// Prints an empty text as a pair of quotes, so that it stays visible in the output line.
std::string Text(const ZYMUnicodeString& text) { return text.IsEmpty() ? std::string("\"\"") : text.Str(); }

// Tests the handle first, so the library is not asked for the name of an empty one.
std::string NameOf(const ZYMBaseUnknown_var& object) {
  return object ? QORUtSpecManagement::GetDisplayName(object).Str() : std::string("(none)");
}

std::string YesNo(bool value) { return value ? "true" : "false"; }

// Sets both describe switches for its lifetime, and puts back what they were.
class DescribeSwitches {
 public:
  // The members are initialised before the body runs, so they save the old settings before the new
  // ones are written.
  DescribeSwitches(bool describe, bool ownerDescribe)
      : describe_(qor::embedded::GetDebugSwitch("Enable ::Describe")),
        ownerDescribe_(qor::embedded::GetDebugSwitch("Enable SM Describe")) {
    qor::embedded::SetDebugSwitch("Enable ::Describe", describe);
    qor::embedded::SetDebugSwitch("Enable SM Describe", ownerDescribe);
  }
  // Runs on any exit from the scope, an exception included, so the switches do not stay on for
  // later steps.
  ~DescribeSwitches() {
    qor::embedded::SetDebugSwitch("Enable ::Describe", describe_);
    qor::embedded::SetDebugSwitch("Enable SM Describe", ownerDescribe_);
  }
  // A copy would write the saved settings back a second time, at the end of its own life, so
  // copying is ruled out.
  DescribeSwitches(const DescribeSwitches&) = delete;
  DescribeSwitches& operator=(const DescribeSwitches&) = delete;

 private:
  bool describe_;
  bool ownerDescribe_;
};

}  // namespace

void TourLifecycle(std::ostream& out, const qor::embedded::Document& document) {
  Section(out, "Feature lifecycle");
  DefineLifecycleStartups();

  Step(out, "Create a body in the part's container from its start-up; the new feature gets the next name.");
  ZYMISpecObject_var body;
  // The creation stands in its own statement, here and below, because the Show line also prints
  // the handle it fills. Within one expression the name could be read before the handle is set.
  HRESULT result = QORUtSpecManagement::CreateFeature(document.container, "TourBody", kCatalog, body);
  Show(out,
       "CreateFeature(Part1's container, \"TourBody\", \"TourLifecycle\") -> " + Code(result) + ": " + NameOf(body));

  Step(out, "Create two drills beside the body and append them to its list of drills; give the first a profile.");
  ZYMISpecObject_var firstDrill;
  ZYMISpecObject_var secondDrill;
  ZYMISpecObject_var profile;
  // Creates the drill and links it into the body's "Drills" list in one call; the new feature
  // comes back in the last argument.
  result = QORUtSpecManagement::AppendSubfeature(body, "TourDrill", kCatalog, "Drills", firstDrill);
  Show(out, "AppendSubfeature(Body, \"TourDrill\", \"Drills\") -> " + Code(result) + ": " + NameOf(firstDrill));
  result = QORUtSpecManagement::AppendSubfeature(body, "TourDrill", kCatalog, "Drills", secondDrill);
  Show(out, "AppendSubfeature(Body, \"TourDrill\", \"Drills\") -> " + Code(result) + ": " + NameOf(secondDrill));
  result = QORUtSpecManagement::CreateSubfeature(firstDrill, "TourProfile", kCatalog, "Profile", profile);
  Show(out, "CreateSubfeature(" + NameOf(firstDrill) + ", \"TourProfile\", \"Profile\") -> " + Code(result) + ": " +
                NameOf(profile));
  ZYMListValZYMBaseUnknown_var drills;
  QORUtSpecAccess::GetFeatureArr(body, "Drills", drills);
  std::string listed;
  // The separator is left out while the text is still empty, so the first name has no comma before
  // it.
  for (const ZYMBaseUnknown_var& listedDrill : drills) listed += (listed.empty() ? "" : ", ") + NameOf(listedDrill);
  Show(out, "the body's drills: " + listed);
  result = QORUtSpecManagement::CreateSubfeature(document.container, "TourDrill", kCatalog, "Drills", secondDrill);
  Show(out, "CreateSubfeature(Part1's container, ...) -> " + Code(result) +
                ": a container is not a feature, so nothing is created");

  Step(out, "Walk the owner chain up from the profile, then ask for the nearest shape-modeler owner.");
  std::string chain = NameOf(profile);
  // Climbs one owner at a time until GetOwner gives an empty handle. From the profile that is
  // first the drill it was created under, then the body.
  for (ZYMBaseUnknown_var owner = QORUtSpecManagement::GetOwner(profile); owner;
       owner = QORUtSpecManagement::GetOwner(owner)) {
    chain += " -> " + NameOf(owner);
  }
  Show(out, chain + " -> (no owner)");
  // TourBody is the one start-up of the three defined with shapeModeler set, so the search passes
  // over the drill and stops at the body.
  Show(out, "GetOwnerWithInterface(profile, ZYMIGSMAttributes) = " +
                NameOf(QORUtSpecManagement::GetOwnerWithInterface(profile, IID_ZYMIGSMAttributes)));
  Show(out, "GetContainer(profile) is Part1's container: " +
                YesNo(ZYMBaseUnknown_var::equal_to(QORUtSpecManagement::GetContainer(profile), document.container)));

  Step(out, "Alias the first drill and describe it: the texts stay empty until the debug switches are on.");
  const ZYMBaseUnknown_var drill(firstDrill);
  result = QORUtSpecManagement::SetAlias(drill, "Drill");
  Show(out, "SetAlias(" + NameOf(drill) + ", \"Drill\") -> " + Code(result));
  // Relies on both switches being off on entry; they are not set here.
  Show(out, "switches off: Describe = " + Text(QORUtSpecManagement::Describe(drill)) +
                ", Describe3 = " + Text(QORUtSpecManagement::Describe3(drill)));
  {
    // The object needs a name: an unnamed temporary would be destroyed at the end of its statement
    // and put the switches back before the lines below run. The braces end its life before
    // Describe2 is shown.
    const DescribeSwitches on(true, true);
    Show(out, "switches \"Enable ::Describe\" and \"Enable SM Describe\" on:");
    Show(out, "Describe(first drill)  = " + Text(QORUtSpecManagement::Describe(drill)));
    Show(out, "Describe3(first drill) = " + Text(QORUtSpecManagement::Describe3(drill)));
    Show(out, "Describe3(profile)     = " + Text(QORUtSpecManagement::Describe3(ZYMBaseUnknown_var(profile))));
  }
  ZYMUnicodeString reported, implementation, name, alias;
  QORUtSpecManagement::Describe2(drill, &reported, &implementation, &name, &alias);
  Show(out, "switches off again, Describe2 and QORSpecDump still answer:");
  Show(out, "Describe2 pieces: class " + Text(reported) + ", implementation " + Text(implementation) + ", name " +
                Text(name) + ", alias " + Text(alias));
  std::string dumped;
  // The sink appends, so a dump that arrives in several writes is collected whole. It refers to
  // the local string, so it must be taken out before that string goes out of scope.
  qor::embedded::SetDebugOutputSink([&dumped](const std::string& text) { dumped += text; });
  // The dump takes the object's address as an integer. The pointer goes through intptr_t, which
  // can hold it, and the handle keeps the object alive during the call.
  QORSpecDump(static_cast<long long>(reinterpret_cast<std::intptr_t>(drill.get())));
  qor::embedded::SetDebugOutputSink({});
  // Drops the closing line feed, so Show does not print a blank line. With nothing dumped, the
  // length wraps round to the largest size and substr returns an empty text.
  Show(out, "QORSpecDump wrote to the debug output: " + dumped.substr(0, dumped.size() - 1) + " (and a line feed)");

  Step(out, "Alias the second drill \"Drill\" too and the body \"Block\"; disambiguate the second drill by its body.");
  const ZYMBaseUnknown_var other(secondDrill);
  const ZYMBaseUnknown_var block(body);
  QORUtSpecManagement::SetAlias(other, "Drill");
  QORUtSpecManagement::SetAlias(block, "Block");
  result = QORUtSpecManagement::Disambiguate(block, other);
  Show(out, "Disambiguate(Body, second drill) -> " + Code(result));
  Show(out, "aliases now: first " + Text(QORUtSpecManagement::GetAlias(drill)) + ", second " +
                Text(QORUtSpecManagement::GetAlias(other)));

  Step(out, "Update the first drill (diameter 5): it comes up to date.");
  // Gives the update a value that passes its test; without it the call below would end in the
  // platform error.
  QORUtSpecAccess::SetDouble(firstDrill, "Diameter", 5.0);
  Show(out, "before: IsUpToDate = " + YesNo(QORUtSpecManagement::IsUpToDate(firstDrill)));
  result = QORUtSpecManagement::Update(firstDrill);
  Show(out, "Update -> " + Code(result) + "; IsUpToDate = " + YesNo(QORUtSpecManagement::IsUpToDate(firstDrill)));
  // Nothing about the drill's diameter changes here, so the difference in the answer comes from
  // the mark alone.
  QORUtSpecManagement::SetOutOfDate(firstDrill);
  Show(out, "SetOutOfDate; IsUpToDate = " + YesNo(QORUtSpecManagement::IsUpToDate(firstDrill)));

  Step(out, "Update the second drill, which has no diameter: its update raises a platform error, reported as a code.");
  result = QORUtSpecManagement::Update(secondDrill);
  Show(out, "Update -> " + Code(result) + "; IsUpToDate = " + YesNo(QORUtSpecManagement::IsUpToDate(secondDrill)));

  Step(out, "Delete the body: the drills and the profile it owns leave the part with it.");
  result = QORUtSpecManagement::DeleteFeature(body);
  Show(out, "DeleteFeature(Body) -> " + Code(result));
  // The local handle still refers to the profile after the deletion, so testing the handle would
  // tell nothing; the question has to be whether the container still holds it.
  Show(out, "the profile is still in Part1: " +
                YesNo(QORUtSpecManagement::IsInContainer(ZYMBaseUnknown_var(profile), document.container)));
}

}  // namespace tour
