// The platform's fault-injection seam: every operation of the feature modeler and the navigation
// tree counts once and can be made to fail; a failure at the seam leaves the model as it was; the
// model-building API counts nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AttributeKey.h"
#include "QOREmbeddedFaults.h"
#include "QOREmbeddedModel.h"
#include "QOREmbeddedNavigation.h"
#include "TestSupport.h"
#include "ZYMError.h"
#include "ZYMISpecAttrAccess.h"
#include "ZYMModelInterfaces.h"
#include "ZYMNavigationInterfaces.h"

namespace {

using namespace qor::embedded;

// Raised errors are matched by this id, so an unrelated platform error cannot pass for an injected
// one.
constexpr const char* kInjected = "ZYMInjectedFault";

// The id of the platform error that call raised, or "" when it raised none.
std::string ErrorOf(const std::function<void()>& call) {
  // Only platform errors become a result. Any other exception leaves through here and fails the
  // running test. An empty answer therefore means that call ran to its end, as long as no platform
  // error has an empty id.
  try {
    call();
  } catch (const ZYMError::ThrowSmartPtr& error) {
    return error->GetId();
  }
  return "";
}

// Gives back the reference that a member listing put in each entry.
void ReleaseAll(const _SEQUENCE_ZYMBaseUnknown_ptr& members) {
  // The sequence holds raw pointers and gives nothing back by itself, so a listing that skipped
  // this would upset the reference audit. Null entries are passed over.
  for (unsigned int i = 0; i < members._length(); ++i) {
    if (members[i]) members[i]->Release();
  }
}

// Runs once for the suite and again in BuildingAModelCountsNoOperation with a fault plan armed, so
// defining the same types a second time has to be accepted.
void DefineStartups() {
  // The attributes give each family of operations something to work on: a scalar, lists of
  // integers and octets, an owning list, an external link and an attribute reference. Only this
  // type sets shapeModeler, and the ZYMIGSMAttributes cases run on the body alone.
  DefineStartup({.type = "FaultBody",
                 .catalog = "FaultTest",
                 .attributes = {{"Count", tk_long},
                                {"Counts", tk_list, tk_long},
                                {"Bytes", tk_list, tk_octet},
                                {"Shapes", tk_list, tk_component},
                                {"Link", tk_external},
                                {"Ref", tk_attrref}},
                 .shapeModeler = true});
  DefineStartup({.type = "FaultPad", .catalog = "FaultTest", .attributes = {{"Length", tk_double}}});
}

// Part1 > FeatureSet.1 > Body.1 > Pad.1, Pad.2; Pad.3 belongs to no feature. The tree of the part is
// registered and fully expanded, and was built before Pad.2 joined Body.1: an update of Body.1's
// node, or a redraw of its children, shows Pad.2.
struct Model {
  // The order matters. The body must own Pad.1 before the tree is built, or there would be no pad
  // node to find, and Pad.2 must join last so that the tree lags behind the model. Every call here
  // that counts as an operation runs before a test arms its plan.
  Model() {
    // The lists of this API start at 1, so this is the first feature set, which the new document
    // already has.
    featureSet = ZYMISpecObject_var::Adopt(ZYMISpecAttrAccess_var(document.part)->GetSpecObject("FeatureSets", 1));
    Own(featureSet, body, "Features");
    Own(body, pad1, "Shapes");
    // With these two values a fresh snapshot starts with "Count=5 Counts=1,2,3,". The cases that
    // alter them write other values, 9 and {7}, because storing the same ones again would leave
    // the snapshot equal.
    EXPECT_EQ(body->SetInteger("Count", 5, 0), S_OK);
    EXPECT_EQ(body->SetListInteger("Counts", ZYMRawCollint{1, 2, 3}), S_OK);
    EXPECT_EQ(body->SetExternalObject("Link", external, 0, false), S_OK);
    EXPECT_EQ(body->SetAttributeReference("Ref", pad1, "Length", 0), S_OK);
    tree = CreateNavigController(document.part);
    RegisterNavigController(tree);
    // GetContainer is itself a counted operation, so its result is kept here. Otherwise the
    // GetReferenceList case would count two operations instead of one.
    navigContainer = tree->GetContainer();
    // Each feature is shown by one node at this point, and index 1 is the first entry of the
    // result.
    padNode = FindTreeNodes(tree, pad1)[1];
    bodyNode = FindTreeNodes(tree, body)[1];
    EXPECT_EQ(ZYMINavigNodeCtrl_var(padNode)->RequestExpansion(1), S_OK);
    // The expansion is part of the setup, so the requests it recorded on the node are dropped.
    ClearRecordedRequests(padNode);
    // The body now has two shapes while the tree still shows one. Without this gap UpdateElement
    // would find nothing to bring up to date.
    Own(body, pad2, "Shapes");
  }
  // The plan is disarmed first, so that a test that stops halfway does not run the teardown into
  // an injected fault. The tree is unregistered while the members still hold it and the document.
  ~Model() {
    ClearFault();
    UnregisterNavigController(tree);
  }

  // Position 0 puts the element behind those already in the list: Pad.2 comes after Pad.1. That is
  // why moving Pad.2 to position 1 in the MoveSpecObject case is a real change.
  static void Own(const ZYMISpecAttrAccess_var& owner, const ZYMISpecObject_var& element, const char* list) {
    EXPECT_EQ(owner->SetSpecObject(list, element, 0, false), S_OK);
  }
  // Called from the member initializers below, so it may use only document, which is declared
  // before the members it makes.
  ZYMISpecObject_var Make(const char* type, const char* name) const {
    return CreateFeature(document, type, name, "FaultTest");
  }
  // Reads body, so the key members have to be declared after it.
  ZYMISpecAttrKey_var Key(const char* name) const { return qor::test::KeyOf(body, name); }

  // What the operations below may change, read with no plan armed.
  std::string Snapshot() const {
    // These reads go through the same counted operations that the tests fail on purpose. Taken
    // under an armed plan, a snapshot would use up the planned fault or add to the count being
    // checked.
    std::string text = "Count=" + std::to_string(body->GetInteger("Count", 0)) + " Counts=";
    // The caller owns the returned list, and the pointer frees it.
    const std::unique_ptr<ZYMRawCollint> counts(body->GetListInteger("Counts"));
    for (int value : *counts) text += std::to_string(value) + ",";
    text += " Shapes=";
    // The names are written in list order, so a move shows as well as an insertion or a removal:
    // "Pad.1,Pad.2," becomes "Pad.2,Pad.1,".
    for (const ZYMBaseUnknown_var& shape : GetComponentChildren(body)) {
      text += ZYMISpecObject_var(shape)->GetDisplayName().Str() + ",";
    }
    _SEQUENCE_ZYMBaseUnknown_ptr members;
    EXPECT_EQ(document.container->ListMembers("ZYMISpecObject", members), S_OK);
    // The listing took a reference for each entry. They go back at once, and only the length is
    // used afterwards.
    ReleaseAll(members);
    // A feature made by the Instanciate case joins no list of the body, so it is this number that
    // shows it.
    text += " members=" + std::to_string(members._length());
    text += " alias=" + ZYMIAlias_var(body)->GetAlias().Str();
    text += " upToDate=" + std::to_string(ZYMISpecObject_var(body)->IsUpToDate({}));
    // Recorded requests are included so that an operation that only asks the node or the feature
    // for a redraw still leaves a trace to compare.
    for (const std::string& request : ElementRequests(bodyNode)) text += " " + request;
    for (const std::string& request : RedrawRequests(body)) text += " " + request;
    return text + "\n" + RenderNavigTree(tree);
  }

  // Members are initialized in the order they are declared, before the constructor's body runs:
  // the document first, then the features made in it, then the keys read from the body. Moving one
  // of these above what it uses would read a member that is not yet set.
  Document document = CreateDocument("Part1");
  ZYMISpecObject_var featureSet;
  ZYMISpecAttrAccess_var body = Make("FaultBody", "Body.1");
  ZYMISpecObject_var pad1 = Make("FaultPad", "Pad.1");
  ZYMISpecObject_var pad2 = Make("FaultPad", "Pad.2");
  // Stays without an owner so that the cases that set or insert a shape have a new one to add.
  ZYMISpecObject_var pad3 = Make("FaultPad", "Pad.3");
  ZYMILinkableObject_var external = CreateExternalObject("external-1");
  // Null until the constructor's body creates the tree, which needs the features to be in place.
  ZYMVar<ZYMNavigController> tree;
  ZYMINavigContainer* navigContainer = nullptr;  // the tree's: no reference
  // Keys are taken before a plan is armed, so that a case's one operation is the one counted.
  ZYMISpecAttrKey_var count = Key("Count");
  ZYMISpecAttrKey_var counts = Key("Counts");
  ZYMISpecAttrKey_var bytes = Key("Bytes");
  ZYMISpecAttrKey_var shapes = Key("Shapes");
  ZYMISpecAttrKey_var link = Key("Link");
  ZYMBaseUnknown_var padNode;
  ZYMBaseUnknown_var bodyNode;
};

// The types are defined once for the suite. The fault plan lives outside the fixture, so the
// destructor clears it even for a test that ends early without a Model; otherwise the next test
// would start with it armed.
class FaultInjection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DefineStartups(); }
  ~FaultInjection() override { ClearFault(); }
};

struct OperationCase {
  const char* name;
  bool alters;  // run normally, the operation changes what Model::Snapshot shows
  // Must perform exactly one counted operation and give back every reference it receives, whether
  // the call returns or throws.
  std::function<void(Model&)> run;
};

// One call of one operation each, of every interface that has the seam.
const std::vector<OperationCase>& Operations() {
  // Built on the first call and shared afterwards. Cases keep no state of their own, since
  // everything they touch comes from the Model passed in. Converting to another interface inside a
  // case, as in ZYMIAlias_var(m.body), must not count, or the total would exceed one.
  static const std::vector<OperationCase> cases = {
      // Attribute access: keys, scalars, lists.
      {"GetAttrKey", false, [](Model& m) { const auto key = ZYMISpecAttrKey_var::Adopt(m.body->GetAttrKey("Count")); }},
      {"GetAttrKind", false, [](Model& m) { m.body->GetAttrKind(m.count); }},
      {"IsValueAssigned", false, [](Model& m) { m.body->IsValueAssigned(m.count); }},
      {"GetBoolean", false, [](Model& m) { m.body->GetBoolean("Count", 0); }},
      {"GetInteger", false, [](Model& m) { m.body->GetInteger("Count", 0); }},
      {"GetReal", false, [](Model& m) { ZYMISpecAttrAccess_var(m.pad1)->GetReal("Length", 0); }},
      {"SetInteger", true, [](Model& m) { m.body->SetInteger("Count", 9, 0); }},
      {"SetReal", false, [](Model& m) { ZYMISpecAttrAccess_var(m.pad1)->SetReal("Length", 2.5, 0); }},
      {"GetListInteger", false,
       [](Model& m) { const std::unique_ptr<ZYMRawCollint> list(m.body->GetListInteger("Counts")); }},
      {"SetListInteger", true, [](Model& m) { m.body->SetListInteger("Counts", ZYMRawCollint{7}); }},
      {"GetListSize", false, [](Model& m) { m.body->GetListSize("Counts"); }},
      {"RemoveListElement", true, [](Model& m) { m.body->RemoveListElement("Counts", 1); }},
      {"SetListOctet", false,
       [](Model& m) {
         // Writes an attribute that Snapshot does not read, so the case is marked as not altering.
         // The same holds for the Length, Link and Ref writes.
         m.body->SetListOctet(m.bytes, {1, 2});
       }},
      {"GetListOctet", false,
       [](Model& m) { const std::unique_ptr<_SEQUENCE_octet> bytes(m.body->GetListOctet(m.bytes)); }},
      // Feature values.
      {"GetSpecObject", false,
       [](Model& m) { const auto shape = ZYMISpecObject_var::Adopt(m.body->GetSpecObject("Shapes", 1)); }},
      {"GetListSpecObject", false,
       [](Model& m) {
         // The caller owns the list. When the fault is thrown the pointer is never constructed, so
         // the operation itself must leave nothing allocated or referenced behind.
         const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(m.body->GetListSpecObject("Shapes", 0));
       }},
      {"SetSpecObject", true, [](Model& m) { m.body->SetSpecObject("Shapes", m.pad3, 0, false); }},
      {"InsertSpecObject", true, [](Model& m) { m.body->InsertSpecObject(m.shapes, m.pad3, 1); }},
      {"MoveSpecObject", true, [](Model& m) { m.body->MoveSpecObject(m.shapes, m.pad2, 1); }},
      {"RemoveSpecObject", true, [](Model& m) { m.body->RemoveSpecObject("Shapes", m.pad1); }},
      {"RemoveAllListElements", true, [](Model& m) { m.body->RemoveAllListElements("Shapes"); }},
      {"Unset", true, [](Model& m) { m.body->Unset("Counts"); }},
      {"ListReferrers", false,
       [](Model& m) {
         const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(
             ZYMISpecAttrAccess_var(m.pad1)->ListReferrers(IID_ZYMISpecObject, 0, 1));
       }},
      {"SetExternalObject", false, [](Model& m) { m.body->SetExternalObject("Link", m.external, 0, false); }},
      {"GetExternalObject", false,
       [](Model& m) {
         ZYMBaseUnknown* read = nullptr;
         m.body->GetExternalObject(m.link, 0, &read, 0);
         // Takes over the reference that came back through the out parameter. A thrown fault skips
         // this line, so the operation must not have handed out a reference before failing.
         const auto object = ZYMBaseUnknown_var::Adopt(read);
       }},
      {"UnsetExternalLink", false, [](Model& m) { m.body->UnsetExternalLink(m.link, 0); }},
      {"SetAttributeReference", false, [](Model& m) { m.body->SetAttributeReference("Ref", m.pad2, "Length", 0); }},
      {"GetAttributeReference", false,
       [](Model& m) {
         ZYMISpecObject_var out;
         m.body->GetAttributeReference("Ref", out, 0);
       }},
      // The shape modeler's access.
      {"SetFeature", true, [](Model& m) { ZYMIGSMAttributes_var(m.body)->SetFeature(m.shapes, m.pad3, 0); }},
      {"Clear", true, [](Model& m) { ZYMIGSMAttributes_var(m.body)->Clear(m.shapes); }},
      {"RemoveFeature", true, [](Model& m) { ZYMIGSMAttributes_var(m.body)->RemoveFeature(m.shapes, m.pad2); }},
      // Keys.
      {"GetName", false, [](Model& m) { m.count->GetName(); }},
      {"GetType", false, [](Model& m) { m.count->GetType(); }},
      {"GetListType", false, [](Model& m) { m.counts->GetListType(); }},
      // The feature itself.
      {"GetFeatContainer", false, [](Model& m) { m.pad1->GetFeatContainer(); }},
      {"GetFather", false, [](Model& m) { const auto father = ZYMISpecObject_var::Adopt(m.pad1->GetFather()); }},
      {"GetDisplayName", false, [](Model& m) { m.pad1->GetDisplayName(); }},
      {"IsSubTypeOf", false, [](Model& m) { m.pad1->IsSubTypeOf("FaultPad"); }},
      {"GetPointing", false,
       [](Model& m) {
         ZYMListPtrZYMSpecPointing records;
         m.pad1->GetPointing(records);
       }},
      {"KeepElement", false, [](Model& m) { ZYMISpecObject_var(m.body)->KeepElement(m.pad1); }},
      {"Update", true, [](Model& m) { ZYMISpecObject_var(m.body)->Update({}); }},
      {"IsUpToDate", false, [](Model& m) { m.pad1->IsUpToDate({}); }},
      {"SetUpToDate", true, [](Model& m) { ZYMISpecObject_var(m.body)->SetUpToDate(true); }},
      {"GetAlias", false, [](Model& m) { ZYMIAlias_var(m.body)->GetAlias(); }},
      {"SetAlias", true, [](Model& m) { ZYMIAlias_var(m.body)->SetAlias("Main body"); }},
      {"GetUuid", false, [](Model& m) { ZYMIUuid_var(m.body)->GetUuid(); }},
      {"remove", true, [](Model& m) { LifeCycleObject_var(m.pad2)->remove(0); }},
      {"GetAllChildren", false,
       [](Model& m) {
         ZYMListValZYMISpecObject_var all;
         ZYMIDescendants_var(m.document.part)->GetAllChildren("ZYMISpecObject", all);
       }},
      {"GetIdentifier", false, [](Model& m) { m.external->GetIdentifier(); }},
      // Containers and instantiation.
      {"ListMembers", false,
       [](Model& m) {
         _SEQUENCE_ZYMBaseUnknown_ptr members;
         m.document.container->ListMembers("ZYMISpecObject", members);
         // Reached only when the listing succeeds. After a thrown fault nothing is released here,
         // so the sequence must not have taken references by then.
         ReleaseAll(members);
       }},
      {"GetPart", false, [](Model& m) { ZYMIPrtContainer_var(m.document.container)->GetPart(); }},
      {"ZYMSpecGetFirstObject", false,
       [](Model& m) {
         const auto first = ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(m.document.container, IID_ZYMISpecObject));
       }},
      {"Instanciate", true,
       [](Model& m) {
         // Creating the handler counts nothing; Instanciate is the one operation of this case. The
         // local reference to the new feature ends with the scope, but the container still lists
         // the feature, so the snapshot changes.
         ZYMOsmSUHandler handler("FaultPad", "", "FaultTest");
         ZYMISpecObject_var made;
         handler.Instanciate(made, m.document.container, "");
       }},
      // The navigation tree.
      {"GetControllerList", false, [](Model&) { ZYMNavigController::GetControllerList(); }},
      {"GetContainer", false, [](Model& m) { m.tree->GetContainer(); }},
      {"GetReferenceList", false, [](Model& m) { m.navigContainer->GetReferenceList(); }},
      {"GetAssociatedElements", false,
       [](Model& m) {
         const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(m.tree->GetAssociatedElements(m.pad1));
       }},
      {"GetChildList", false,
       [](Model& m) {
         const std::unique_ptr<ZYMListValZYMBaseUnknown_var> list(ZYMINavigateObject_var(m.body)->GetChildList());
       }},
      {"GetIdentificatorList", false,
       [](Model& m) {
         const std::unique_ptr<ZYMListValZYMUnicodeString> list(ZYMINavigateObject_var(m.body)->GetIdentificatorList());
       }},
      {"RequestSelection", true, [](Model& m) { ZYMINavigModify_var(m.bodyNode)->RequestSelection(1); }},
      {"GetExpansionState", true, [](Model& m) { ZYMIGraphNode_var(m.bodyNode)->GetExpansionState(); }},
      {"SetExpansionState", true, [](Model& m) { ZYMIGraphNode_var(m.bodyNode)->SetExpansionState(0); }},
      {"RequestExpansion", true, [](Model& m) { ZYMINavigNodeCtrl_var(m.bodyNode)->RequestExpansion(0); }},
      {"UpdateElement", true, [](Model& m) { ZYMINavigElement_var(m.bodyNode)->UpdateElement(); }},
      {"RedrawNode", true, [](Model& m) { ZYMIRedrawEvent_var(m.body)->RedrawNode(); }},
      {"RedrawParent", true, [](Model& m) { ZYMIRedrawEvent_var(m.body)->RedrawParent(); }},
      {"RedrawNodeVisu", true, [](Model& m) { ZYMIRedrawEvent_var(m.body)->RedrawNodeVisu(); }},
      {"RedrawChildren", true, [](Model& m) { ZYMIRedrawEvent_var(m.body)->RedrawChildren(); }},
      {"RedrawChildrenVisu", true, [](Model& m) { ZYMIRedrawEvent_var(m.body)->RedrawChildrenVisu(); }},
  };
  return cases;
}

// Each operation is one counted operation, the modeler's own calls inside it included; planned to
// fail, it raises the injected error before it changes anything, and gives back every reference.
TEST_F(FaultInjection, EveryOperationCountsOnceAndAThrownFaultChangesNothing) {
  // The checks inside do not stop the test, so one failing operation is reported under its name
  // and the rest still run.
  for (const OperationCase& operation : Operations()) {
    SCOPED_TRACE(operation.name);
    // Declared outside the block that holds the model, so that it can compare the references after
    // everything in the model has been released.
    qor::test::ReferenceAudit audit;
    {
      // A new model for each operation, so that what one case changes in its normal run cannot
      // reach the next.
      Model model;
      const std::string before = model.Snapshot();

      // Arming a plan also restarts both counters, so the operations spent on building the model
      // and on the snapshot do not count, and the case's call is number 1.
      InjectFault({.failAt = 1, .kind = FaultKind::kThrow});
      std::string raised;
      // The balance is checked around the failing call alone. A reference lost on the error path
      // is reported here and not mixed up with one lost in the normal run.
      EXPECT_BALANCED(raised = ErrorOf([&] { operation.run(model); }));
      EXPECT_EQ(raised, kInjected);
      // The operation that fails is counted too. A total of 2 would mean that the modeler's own
      // inner calls reached the seam as separate operations.
      EXPECT_EQ(OperationsCounted(), 1);
      EXPECT_EQ(FaultsInjected(), 1);
      // Cleared before the snapshot, whose reads would otherwise go through the seam with the plan
      // still armed.
      ClearFault();
      EXPECT_EQ(model.Snapshot(), before);

      InjectFault({});  // no plan: only counts
      // The same call on the same model now succeeds, which also shows that the injected fault
      // left nothing behind that blocks a retry.
      EXPECT_EQ(ErrorOf([&] { operation.run(model); }), "");
      EXPECT_EQ(OperationsCounted(), 1);
      ClearFault();
      // Run normally, the operation does change the model, so the check above means something.
      if (operation.alters) {
        EXPECT_NE(model.Snapshot(), before);
      }
    }
    EXPECT_TRUE(audit.Balanced());  // the normal run too, once the model is gone
  }
}

TEST_F(FaultInjection, FailsTheNthOperationOnlyOrEveryOneFromThenOn) {
  Model model;
  // One counted operation per call, so the position in the plan equals the number of calls made.
  auto read = [&] { return ErrorOf([&] { model.body->GetInteger("Count", 0); }); };

  // No kind is given, and the default one throws. Operations 1 and 2 pass, 3 raises and 4 passes
  // again: four counted, one injected.
  InjectFault({.failAt = 3});
  EXPECT_EQ(read(), "");
  EXPECT_EQ(read(), "");
  EXPECT_EQ(read(), kInjected);
  EXPECT_EQ(read(), "");
  EXPECT_EQ(OperationsCounted(), 4);
  EXPECT_EQ(FaultsInjected(), 1);

  // The counters start again from zero. Operation 1 passes, 2 and 3 raise, and the read after
  // ClearFault is the fourth: four counted, two injected.
  InjectFault({.failAt = 2, .fromThenOn = true});
  EXPECT_EQ(read(), "");
  EXPECT_EQ(read(), kInjected);
  EXPECT_EQ(read(), kInjected);
  ClearFault();
  EXPECT_EQ(read(), "");
  EXPECT_EQ(OperationsCounted(), 4);  // still counted once the plan is cleared
  EXPECT_EQ(FaultsInjected(), 2);
}

// A planned failure code is answered by the operations that answer a code (0 from the move, which
// answers 0 for a failure) and changes nothing; the other operations run normally.
TEST_F(FaultInjection, AFailureCodeComesFromOperationsThatAnswerOne) {
  Model model;
  const std::string before = model.Snapshot();
  // The code differs from the E_FAIL and E_INVALIDARG that a call could answer for its own
  // reasons, so it can be recognized as the planned one.
  const FaultPlan plan{.failAt = 1, .kind = FaultKind::kFailureCode, .code = E_OUTOFMEMORY};

  InjectFault(plan);
  EXPECT_EQ(model.body->SetInteger("Count", 9, 0), E_OUTOFMEMORY);
  // Arming the plan again makes the next call operation 1 once more. Without this only the first
  // of the four calls would fail.
  InjectFault(plan);
  EXPECT_EQ(model.body->MoveSpecObject(model.shapes, model.pad2, 1), 0);
  InjectFault(plan);
  EXPECT_EQ(ZYMINavigElement_var(model.bodyNode)->UpdateElement(), E_OUTOFMEMORY);
  InjectFault(plan);
  ZYMISpecObject_var made;
  EXPECT_EQ(ZYMOsmSUHandler("FaultPad", "", "FaultTest").Instanciate(made, model.document.container, ""),
            E_OUTOFMEMORY);
  // A failed instantiation must leave the output empty as well as add no feature to the container.
  EXPECT_FALSE(made);
  // Covers the last plan only, since each InjectFault restarted the counter.
  EXPECT_EQ(FaultsInjected(), 1);
  ClearFault();
  // One comparison covers all four failed calls, because each of them would have altered the
  // snapshot had it run.
  EXPECT_EQ(model.Snapshot(), before);

  // Neither call below can answer an HRESULT: one returns the value read and the other reports
  // nothing. The plan's position 1 passes without a fault, both calls are counted, and the value 5
  // and the new alias show that they did their work.
  InjectFault(plan);
  EXPECT_EQ(model.body->GetInteger("Count", 0), 5);
  ZYMIAlias_var(model.body)->SetAlias("Main body");
  EXPECT_EQ(FaultsInjected(), 0);
  EXPECT_EQ(OperationsCounted(), 2);
  ClearFault();
  EXPECT_EQ(ZYMIAlias_var(model.body)->GetAlias(), "Main body");
}

// Tests build their models with the model-building API: it must neither count nor fail, even with
// a plan armed (the navigation tree reads the features' children and names on its own).
TEST_F(FaultInjection, BuildingAModelCountsNoOperation) {
  qor::test::ReferenceAudit audit;
  {
    // Armed from the first operation onwards, so a single counted call anywhere in the list below
    // would raise an error.
    InjectFault({.failAt = 1, .kind = FaultKind::kThrow, .fromThenOn = true});
    // Everything created in the lambda is also released there, so the teardown of the tree and the
    // document runs under the armed plan too.
    const std::string raised = ErrorOf([] {
      DefineStartups();
      const Document document = CreateDocument("Part2");
      const ZYMISpecObject_var body = CreateFeature(document, "FaultBody", "", "FaultTest");
      const ZYMISpecObject_var pad = CreateFeature(document, "FaultPad", "", "FaultTest");
      AddAttribute(body, {.name = "Extra", .type = tk_long});
      AddPointingRecord(pad, body);
      GetComponentChildren(document.part);
      ZYMVar<ZYMNavigController> tree = CreateNavigController(document.part);
      const ScopedNavigRegistration shown(tree);
      AddNavigReference(tree, pad);
      // Made outside the tree and then associated with the pad, so that the functions that inspect
      // and read back requests are also tried on an element the tree did not create.
      const ZYMBaseUnknown_var loose = CreateNavigElement(pad, {});
      AddAssociatedElement(tree, pad, loose);
      RenderNavigTree(tree);
      FindTreeNodes(tree, document.part);
      InspectNavigElement(loose);
      ElementRequests(loose);
      RedrawRequests(body);
      ClearRecordedRequests(body);
      CreateExternalObject("external-2");
    });
    EXPECT_EQ(raised, "");
    // Needed beside the check on raised: an injected error that was caught inside the platform
    // would leave raised empty but still show in the count.
    EXPECT_EQ(OperationsCounted(), 0);
    ClearFault();
  }
  // Checked after the block, when the lambda's objects are gone and the plan is cleared.
  EXPECT_TRUE(audit.Balanced());
}

}  // namespace
