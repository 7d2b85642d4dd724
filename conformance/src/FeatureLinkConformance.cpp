// Feature-valued attributes: links, lists of links, referrers, owned components and their father,
// the shape modeler's writes, external objects, attribute references, and what identifies a
// feature's model.
#include <gtest/gtest.h>

#include <memory>

#include "ConformanceFixture.h"

namespace qor::conformance {
namespace {

using FeatureLinks = ConformanceTest;

// The features a list read gives, as handles of their objects.
std::unique_ptr<ZYMListValZYMBaseUnknown_var> LinksOf(ZYMISpecAttrAccess* attributes, const char* name) {
  return std::unique_ptr<ZYMListValZYMBaseUnknown_var>(attributes->GetListSpecObject(name, 0));
}

// A link holds no reference on its target; reading it back hands out one new reference.
TEST_F(FeatureLinks, LinksHoldNoReferenceAndReadsHandOutOne) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecObject_var target = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  const ULONG before = ReferenceCount(target);
  ASSERT_EQ(attributes->SetSpecObject("Profile", target, 0, false), S_OK);
  EXPECT_EQ(ReferenceCount(target), before);
  auto read = ZYMISpecObject_var::Adopt(attributes->GetSpecObject("Profile", 0));
  ASSERT_TRUE(read);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(read, target));
  EXPECT_EQ(ReferenceCount(target), before + 1);
  read = nullptr;
  ASSERT_EQ(attributes->Unset("Profile"), S_OK);
  EXPECT_EQ(attributes->GetSpecObject("Profile", 0), nullptr);
  EXPECT_EQ(ReferenceCount(target), before);
}

// Lists of links: writes at 0 append; reads by name and by key give new lists in order; insert,
// move and remove address 1-based positions; Unset empties the list.
TEST_F(FeatureLinks, LinkListsKeepOrderAndEditByPosition) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMISpecObject_var a = Create(kPad), b = Create(kPad), c = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Links", a, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Links", b, 0, false), S_OK);
  ZYMISpecAttrKey_var links = KeyOf(pad, "Links");
  ASSERT_TRUE(links);
  ASSERT_EQ(attributes->InsertSpecObject(links, c, 1), S_OK);  // c a b
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> byKey(attributes->GetListSpecObject(links, 0));
  ASSERT_TRUE(byKey);
  EXPECT_EQ(*byKey, (ZYMListValZYMBaseUnknown_var{c, a, b}));
  EXPECT_NE(attributes->MoveSpecObject(links, c, 3), 0);  // a b c
  EXPECT_EQ(*LinksOf(attributes, "Links"), (ZYMListValZYMBaseUnknown_var{a, b, c}));
  ASSERT_EQ(attributes->RemoveSpecObject("Links", b), S_OK);  // a c
  EXPECT_EQ(*LinksOf(attributes, "Links"), (ZYMListValZYMBaseUnknown_var{a, c}));
  EXPECT_EQ(attributes->GetListSize(links), 2);
  ASSERT_EQ(attributes->Unset(links), S_OK);
  auto emptied = LinksOf(attributes, "Links");
  EXPECT_TRUE(!emptied || emptied->Size() == 0);
}

// The referrers of a feature are the features whose attributes hold it, plain links and owning
// components alike; the fatherless count rests on this.
TEST_F(FeatureLinks, ReferrersAreTheFeaturesThatHoldIt) {
  ZYMISpecObject_var pad = Create(kPad), linked = Create(kPad), owned = Create(kPad), alone = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Profile", linked, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Children", owned, 0, false), S_OK);
  for (ZYMISpecObject* held : {linked.get(), owned.get()}) {
    std::unique_ptr<ZYMListValZYMBaseUnknown_var> referrers(
        AttributesOf(held)->ListReferrers(ZYMISpecObject::ClassId(), 0, 0));
    ASSERT_TRUE(referrers);
    EXPECT_EQ(*referrers, (ZYMListValZYMBaseUnknown_var{pad}));
  }
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> none(
      AttributesOf(alone)->ListReferrers(ZYMISpecObject::ClassId(), 0, 0));
  EXPECT_TRUE(!none || none->Size() == 0);
  ASSERT_EQ(attributes->Unset("Profile"), S_OK);
  std::unique_ptr<ZYMListValZYMBaseUnknown_var> after(
      AttributesOf(linked)->ListReferrers(ZYMISpecObject::ClassId(), 0, 0));
  EXPECT_TRUE(!after || after->Size() == 0);
}

// A component attribute owns its elements: each has it as father (read with a new reference),
// one father only, never itself as ancestor; Unset takes them out (fatherless, still in the
// document).
TEST_F(FeatureLinks, ComponentsOwnTheirElements) {
  ZYMISpecObject_var pad = Create(kPad), child = Create(kPad), other = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Children", child, 0, false), S_OK);
  const ULONG before = ReferenceCount(pad);
  auto father = ZYMISpecObject_var::Adopt(child->GetFather());
  ASSERT_TRUE(father);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(father, pad));
  EXPECT_EQ(ReferenceCount(pad), before + 1);
  father = nullptr;
  EXPECT_EQ(pad->GetFather(), nullptr);

  EXPECT_LT(AttributesOf(other)->SetSpecObject("Children", child, 0, false), 0) << "a second father";
  EXPECT_LT(AttributesOf(child)->SetSpecObject("Children", pad, 0, false), 0) << "its own ancestor";
  EXPECT_LT(attributes->SetSpecObject("Children", pad, 0, false), 0) << "its own father";
  EXPECT_LT(attributes->SetSpecObject("Children", document.part, 0, false), 0) << "the document's part";
  EXPECT_EQ(attributes->GetListSize("Children"), 1);

  ASSERT_EQ(attributes->Unset("Children"), S_OK);
  EXPECT_EQ(child->GetFather(), nullptr);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(child->GetFeatContainer(), document.container));
}

// Emptying a component list takes its elements out of the model, except those noticed with
// KeepElement, which stay in the document without a father.
TEST_F(FeatureLinks, ClearingAComponentListKeepsOnlyNoticedElements) {
  ZYMISpecObject_var pad = Create(kPad), kept = Create(kPad), dropped = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetSpecObject("Children", kept, 0, false), S_OK);
  ASSERT_EQ(attributes->SetSpecObject("Children", dropped, 0, false), S_OK);
  pad->KeepElement(kept);
  ASSERT_EQ(attributes->RemoveAllListElements("Children"), S_OK);
  EXPECT_EQ(attributes->GetListSize("Children"), 0);
  EXPECT_TRUE(kept->GetFeatContainer());
  EXPECT_EQ(kept->GetFather(), nullptr);
  EXPECT_FALSE(dropped->GetFeatContainer()) << "a cleared element stayed in the document";
}

// The model of a feature, as the cross-model guard compares it: its container and that
// container's part. Features of one document share both; another document's differ.
TEST_F(FeatureLinks, ContainerAndPartIdentifyTheModel) {
  ZYMISpecObject_var pad = Create(kPad), sibling = Create(kPad);
  Document otherDocument = Adapter().CreateDocument("KitOther");
  ZYMISpecObject_var stranger = CreateIn(otherDocument, kPad);
  auto partOf = [](ZYMISpecObject* feature) {
    ZYMIPrtContainer_var container(feature->GetFeatContainer());
    return container ? ZYMIPrtPart_var(container->GetPart()) : ZYMIPrtPart_var();
  };
  ASSERT_TRUE(partOf(pad));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(partOf(pad), document.part));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(partOf(pad), partOf(sibling)));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(pad->GetFeatContainer(), sibling->GetFeatContainer()));
  EXPECT_FALSE(ZYMBaseUnknown_var::equal_to(partOf(pad), partOf(stranger)));
  EXPECT_FALSE(ZYMBaseUnknown_var::equal_to(pad->GetFeatContainer(), stranger->GetFeatContainer()));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(document.part->GetFeatContainer(), document.container));
}

// A container lists its members by interface name, each with a reference, and gives the first
// member offering an IID; the part is found this way.
TEST_F(FeatureLinks, ContainersListMembersByInterface) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMIContainer_var container = document.container;
  _SEQUENCE_ZYMBaseUnknown_ptr all;
  ASSERT_GE(container->ListMembers("ZYMBaseUnknown", all), 0);
  ZYMListValZYMBaseUnknown_var members;
  for (unsigned int index = 0; index < all._length(); ++index) members.Append(ZYMBaseUnknown_var::Adopt(all[index]));
  EXPECT_GT(members.Locate(pad), 0);
  EXPECT_GT(members.Locate(document.part), 0);
  _SEQUENCE_ZYMBaseUnknown_ptr parts;
  ASSERT_GE(container->ListMembers("ZYMIPrtPart", parts), 0);
  ASSERT_EQ(parts._length(), 1u);
  auto part = ZYMBaseUnknown_var::Adopt(parts[0]);
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(part, document.part));
  const ULONG before = ReferenceCount(document.part);
  auto first = ZYMBaseUnknown_var::Adopt(ZYMSpecGetFirstObject(container, IID_ZYMIPrtPart));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(first, document.part));
  EXPECT_EQ(ReferenceCount(document.part), before + 1);
  // The fatherless count hands a null container to the lookup as it is: it finds nothing.
  EXPECT_EQ(ZYMSpecGetFirstObject(nullptr, IID_ZYMIPrtPart), nullptr);
}

// The part holds exactly one feature set ("QORIMoFeatureSet") among its descendants, which are
// listed by interface name and leave the part itself out.
TEST_F(FeatureLinks, DescendantsFindTheFeatureSetAndOwnedFeatures) {
  ZYMIDescendants_var part(document.part);
  ASSERT_TRUE(part);
  ZYMListValZYMISpecObject_var featureSets;
  part->GetAllChildren("QORIMoFeatureSet", featureSets);
  ASSERT_EQ(featureSets.Size(), 1);
  if (document.featureSet) {
    EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(featureSets[1], document.featureSet));
  }

  ZYMListValZYMISpecObject_var descendants;
  part->GetAllChildren("ZYMISpecObject", descendants);
  EXPECT_GT(descendants.Locate(featureSets[1]), 0);
  EXPECT_EQ(descendants.Locate(document.part), 0) << "the part is not its own descendant";
}

// Shape-modeler features offer ZYMIGSMAttributes, whose writes take the ordinary positions: 0
// sets a single value or appends, n replaces element n (1 the first).
TEST_F(FeatureLinks, ShapeModelerWritesTakeTheOrdinaryPositions) {
  ZYMISpecObject_var shape = Create(kShape), a = Create(kPad), b = Create(kPad), c = Create(kPad);
  EXPECT_FALSE(ZYMIGSMAttributes_var(Create(kPad))) << "an ordinary feature offers the shape modeler's writes";
  ZYMIGSMAttributes_var gsm(shape);
  ASSERT_TRUE(gsm);
  ZYMISpecAttrAccess_var attributes = AttributesOf(shape);
  ZYMISpecAttrKey_var inputs = KeyOf(shape, "Inputs"), input = KeyOf(shape, "Input");
  ASSERT_GE(gsm->SetFeature(input, a, 0), 0);
  ASSERT_GE(gsm->SetFeature(inputs, a, 0), 0);
  ASSERT_GE(gsm->SetFeature(inputs, b, 0), 0);
  ASSERT_GE(gsm->SetFeature(inputs, c, 1), 0);
  auto single = ZYMISpecObject_var::Adopt(attributes->GetSpecObject("Input", 0));
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(single, a));
  EXPECT_EQ(*LinksOf(attributes, "Inputs"), (ZYMListValZYMBaseUnknown_var{c, b}));
  ASSERT_GE(gsm->RemoveFeature(inputs, c), 0);
  EXPECT_EQ(*LinksOf(attributes, "Inputs"), (ZYMListValZYMBaseUnknown_var{b}));
  ASSERT_GE(gsm->Clear(inputs), 0);
  EXPECT_EQ(attributes->GetListSize("Inputs"), 0);
}

// External objects are kept as links: written by name, read by key with a new reference, reset;
// a list of them appends at 0; resetting a list's link is refused.
TEST_F(FeatureLinks, ExternalObjectsAreLinkedAndReadBack) {
  ZYMISpecObject_var pad = Create(kPad);
  ZYMILinkableObject_var tool = Adapter().CreateExternalObject("kit:tool");
  ZYMILinkableObject_var second = Adapter().CreateExternalObject("kit:second");
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetExternalObject("Tool", tool, 0, false), S_OK);
  ZYMISpecAttrKey_var key = KeyOf(pad, "Tool");
  const ULONG before = ReferenceCount(tool);
  ZYMBaseUnknown* out = nullptr;
  ASSERT_EQ(attributes->GetExternalObject(key, 0, &out, 0), S_OK);
  auto read = ZYMILinkableObject_var(ZYMBaseUnknown_var::Adopt(out));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetIdentifier(), "kit:tool");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(read, tool));
  read = nullptr;
  EXPECT_EQ(ReferenceCount(tool), before);
  ASSERT_EQ(attributes->UnsetExternalLink(key, 0), S_OK);
  out = nullptr;
  (void)attributes->GetExternalObject(key, 0, &out, 0);
  EXPECT_EQ(out, nullptr);

  ASSERT_EQ(attributes->SetExternalObject("Tools", tool, 0, false), S_OK);
  ASSERT_EQ(attributes->SetExternalObject("Tools", second, 0, false), S_OK);
  ZYMISpecAttrKey_var tools = KeyOf(pad, "Tools");
  ASSERT_EQ(attributes->GetExternalObject(tools, 0, &out, 2), S_OK);
  auto atTwo = ZYMILinkableObject_var(ZYMBaseUnknown_var::Adopt(out));
  ASSERT_TRUE(atTwo);
  EXPECT_EQ(atTwo->GetIdentifier(), "kit:second");
  EXPECT_LT(attributes->UnsetExternalLink(tools, 0), 0);
  EXPECT_EQ(attributes->GetListSize(tools), 2);
}

// An attribute reference keeps a feature and one of its attribute names; a name the feature does
// not have is refused.
TEST_F(FeatureLinks, AttributeReferencesKeepFeatureAndName) {
  ZYMISpecObject_var pad = Create(kPad), target = Create(kPad);
  ZYMISpecAttrAccess_var attributes = AttributesOf(pad);
  ASSERT_EQ(attributes->SetAttributeReference("Ref", target, "Length", 0), S_OK);
  ZYMISpecObject_var referenced;
  const char* name = attributes->GetAttributeReference("Ref", referenced, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Length");
  EXPECT_TRUE(ZYMBaseUnknown_var::equal_to(referenced, target));
  EXPECT_LT(attributes->SetAttributeReference("Ref", target, "NoSuch", 0), 0);
  referenced = nullptr;
  name = attributes->GetAttributeReference("Ref", referenced, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Length") << "a refused write changed the reference";
}

}  // namespace
}  // namespace qor::conformance

QOR_CONFORMANCE_ANCHOR(FeatureLinks)
