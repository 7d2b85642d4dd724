// The consistency check of QOREmbeddedConsistency.h and the damage hooks of QOREmbeddedTestHooks.h.
//
// Every pass is one loop over the members (or over what the members hold), with hash tables in
// place of searches, so the cost stays linear in the model. Features outside the document are
// only met through links, reverse-index entries, fathers and pointing records; what they hold is
// tallied once each, when first met. A pointer is only followed once something else vouches for
// it (a member, a link value, a reverse-index entry): a kept notice that names a feature nothing
// else knows is reported without being read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "Document.h"
#include "Feature.h"
#include "LinkStorage.h"
#include "QOREmbeddedConsistency.h"
#include "QOREmbeddedTestHooks.h"

namespace qor::embedded::detail {
namespace {

template <class A, class B>
struct PairHash {
  std::size_t operator()(const std::pair<A, B>& pair) const noexcept {
    const std::size_t first = std::hash<A>{}(pair.first);
    return first ^ (std::hash<B>{}(pair.second) + 0x9E3779B97F4A7C15ull + (first << 6) + (first >> 2));
  }
};

// The storage shape that the attribute's kind and its schema's list flag call for
// (kValueKinds), which ResetStorage puts in place.
bool StoredInItsShape(const Attribute& attribute) {
  const bool list = attribute.Schema().type == tk_list;
  return attribute.IsList() == list && attribute.Stored() == ShapeOf(attribute.Kind(), list);
}

}  // namespace

class ConsistencyCheck {
 public:
  explicit ConsistencyCheck(Document* document) : document_(document) {}

  std::vector<std::string> Run() {
    if (!document_) {
      Report() << "the handle holds no embedded document";
      return std::move(broken_);
    }
    CheckMembers();
    for (Feature* member : members_) CheckAttributes(member);
    for (Feature* member : members_) CheckReverseIndex(member);
    CheckLinksAreIndexed();
    for (Feature* member : members_) CheckOwnership(member);
    CheckNoOwnershipCycle();
    CheckKeptNotices();
    CheckPointingRecords();
    return std::move(broken_);
  }

  static hooks::DamageDone Damage(Feature* feature, hooks::Damage damage, Feature* other, const char* attribute);

 private:
  using LinkKey = std::pair<const Attribute*, const Feature*>;

  // One line of the report, written through the returned stream.
  class Line {
   public:
    explicit Line(std::vector<std::string>& broken) : broken_(broken) {}
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() { broken_.push_back(text_.str()); }
    template <class T>
    Line& operator<<(const T& part) {
      text_ << part;
      return *this;
    }

   private:
    std::vector<std::string>& broken_;
    std::ostringstream text_;
  };
  Line Report() { return Line(broken_); }

  // Built by appending: GCC 12 misjudges `"text" + string` at -O3 (a false -Wrestrict).
  static std::string Quoted(const Feature* feature) {
    std::string text = "\"";
    text += feature->Name();
    return text += "\"";
  }
  static std::string Quoted(const Attribute& attribute) {
    std::string text = "\"";
    text += attribute.Owner()->Name();
    text += ".";
    text += attribute.Name();
    return text += "\"";
  }
  bool IsMember(const Feature* feature) const { return memberSet_.count(feature) > 0; }

  // Members: each knows its document and its place, is held once, and the counts agree.
  void CheckMembers() {
    const auto& members = document_->Members();
    std::size_t live = 0;
    // A UUID as its two halves.
    using UuidHalves = std::pair<std::uint64_t, std::uint64_t>;
    std::unordered_set<UuidHalves, PairHash<std::uint64_t, std::uint64_t>> uuids;
    uuids.reserve(document_->LiveMemberCount());
    memberSet_.reserve(document_->LiveMemberCount());
    known_.reserve(document_->LiveMemberCount());
    for (std::size_t i = 0; i < members.size(); ++i) {
      Feature* member = members[i].get();
      if (!member) continue;
      ++live;
      if (!memberSet_.insert(member).second) {
        Report() << "feature " << Quoted(member) << " is a member of the document twice";
        continue;
      }
      members_.push_back(member);
      known_.insert(member);
      if (member->DocumentOf() != document_) Report() << "member " << Quoted(member) << " names another document";
      if (member->MemberIndex() != document_->PlaceOf(i)) {
        Report() << "member " << Quoted(member) << " believes it sits at place " << member->MemberIndex()
                 << " of the document, not " << document_->PlaceOf(i);
      }
      UuidHalves uuid;
      std::memcpy(&uuid.first, member->uuid_.bytes, sizeof(uuid.first));
      std::memcpy(&uuid.second, member->uuid_.bytes + sizeof(uuid.first), sizeof(uuid.second));
      if (!uuids.insert(uuid).second) Report() << "member " << Quoted(member) << " repeats another member's UUID";
    }
    if (live != document_->LiveMemberCount()) {
      Report() << "the document counts " << document_->LiveMemberCount() << " members but holds " << live;
    }
    Feature* part = document_->Part();
    if (part && !IsMember(part)) Report() << "the document's part " << Quoted(part) << " is not one of its members";
    if (part && part->father_) Report() << "the part " << Quoted(part) << " has a father";
  }

  // Names, storage shapes, and the forward tally of every link.
  void CheckAttributes(Feature* feature) {
    std::unordered_set<std::string_view> names;
    for (const Attribute& attribute : feature->attributes_) {
      if (attribute.Owner() != feature) Report() << "attribute " << Quoted(attribute) << " names another owner";
      if (!names.insert(attribute.Name()).second) {
        Report() << "feature " << Quoted(feature) << " has two attributes named \"" << attribute.Name() << "\"";
      } else if (feature->Find(std::string_view(attribute.Name())) != &attribute) {
        Report() << "the name of attribute " << Quoted(attribute) << " finds another attribute";
      }
      if (!StoredInItsShape(attribute)) {
        Report() << "attribute " << Quoted(attribute) << " is not stored in the shape of its kind";
        continue;
      }
      CheckSingleValueMark(attribute);
      if (attribute.Kind() == ValueKind::kExternal && attribute.IsList()) {
        for (const ZYMILinkableObject_var& object : attribute.Value<std::vector<ZYMILinkableObject_var>>()) {
          if (!object) Report() << "list " << Quoted(attribute) << " holds an empty external object";
        }
      }
      if (attribute.Links()) Tally(attribute);
    }
  }

  // A single link or external value is marked assigned exactly when it holds something.
  void CheckSingleValueMark(const Attribute& attribute) {
    if (attribute.IsList()) return;
    bool holds = attribute.Assigned();
    if (attribute.Kind() == ValueKind::kExternal) {
      holds = static_cast<bool>(attribute.Value<ZYMILinkableObject_var>());
    } else if (attribute.Links()) {
      ForEachFeatureValue(attribute, [&holds](const Feature* target) { holds = target != nullptr; });
    }
    if (holds != attribute.Assigned()) {
      Report() << "attribute " << Quoted(attribute)
               << (attribute.Assigned() ? " is marked assigned but holds nothing"
                                        : " holds a value but is not marked assigned");
    }
  }

  // Counts the attribute's links per target, once per attribute.
  void Tally(const Attribute& attribute) {
    if (!tallied_.insert(&attribute).second) return;
    ForEachFeatureValue(attribute, [&](Feature* target) {
      if (!target) return;
      known_.insert(target);
      ++links_[{&attribute, target}];
    });
    if (attribute.Kind() != ValueKind::kAttrRef) return;
    auto names = [&](const AttributeReference& item) {
      if (item.feature && !item.feature->Find(std::string_view(item.name))) {
        Report() << "attribute reference " << Quoted(attribute) << " names \"" << item.name << "\", which "
                 << Quoted(item.feature) << " does not have";
      }
    };
    if (attribute.IsList()) {
      for (const AttributeReference& item : attribute.Value<ListOf<AttributeReference>>()) names(item);
    } else {
      names(attribute.Value<AttributeReference>());
    }
  }

  // Every reverse-index entry of feature has the links it counts.
  void CheckReverseIndex(Feature* feature) {
    const std::span<const ReferrerIndex::Entry> entries = feature->referrers_.Entries();
    std::unordered_set<const Attribute*> seen;
    for (const ReferrerIndex::Entry& entry : entries) {
      const Attribute* attribute = entry.attribute;
      if (!attribute) {
        Report() << "the reverse index of " << Quoted(feature) << " holds an empty entry";
        continue;
      }
      if (entries.size() > 1 && !seen.insert(attribute).second) {
        Report() << "the reverse index of " << Quoted(feature) << " lists " << Quoted(*attribute) << " twice";
      }
      if (!attribute->Links()) {
        Report() << "the reverse index of " << Quoted(feature) << " lists " << Quoted(*attribute)
                 << ", which holds no links";
        continue;
      }
      if (!attribute->Owner()->DocumentOf()) {
        Report() << "the reverse index of " << Quoted(feature) << " lists " << Quoted(*attribute)
                 << ", of a feature in no document";
      }
      known_.insert(attribute->Owner());
      Tally(*attribute);
      const auto found = links_.find({attribute, feature});
      const int links = found == links_.end() ? 0 : found->second;
      if (links != entry.count) {
        Report() << "the reverse index of " << Quoted(feature) << " counts " << entry.count << " links from "
                 << Quoted(*attribute) << ", which holds " << links;
      }
    }
  }

  // Every tallied link has its count in the target's reverse index.
  void CheckLinksAreIndexed() {
    for (const auto& [key, links] : links_) {
      const auto& [attribute, target] = key;
      if (!target->DocumentOf()) {
        Report() << Quoted(*attribute) << " links to " << Quoted(target) << ", which is in no document";
      }
      // Entries of members were compared from their side already.
      if (IsMember(target)) {
        if (target->referrers_.Count(attribute) == 0) {
          Report() << Quoted(*attribute) << " links to " << Quoted(target) << " " << links
                   << " times, but its reverse index does not know the attribute";
        }
      } else if (target->referrers_.Count(attribute) != links) {
        Report() << Quoted(*attribute) << " links to " << Quoted(target) << " " << links
                 << " times, but its reverse index counts " << target->referrers_.Count(attribute);
      }
    }
  }

  // One father per owned element, holding it exactly as often as the element counts.
  void CheckOwnership(Feature* feature) {
    int held = 0;
    std::unordered_set<const Feature*> holders;
    for (const ReferrerIndex::Entry& entry : feature->referrers_.Entries()) {
      if (!entry.attribute || !entry.attribute->IsComponent()) continue;
      held += entry.count;
      holders.insert(entry.attribute->Owner());
    }
    Feature* father = feature->father_;
    if (holders.size() > 1) Report() << Quoted(feature) << " is owned by " << holders.size() << " features";
    if (!father) {
      if (held > 0) Report() << Quoted(feature) << " is held by a component attribute but has no father";
      if (feature->ownedSlots_ != 0) Report() << Quoted(feature) << " has no father but counts owned slots";
      if (feature->keptByFather_) Report() << Quoted(feature) << " has no father but is marked kept";
      return;
    }
    if (holders.size() == 1 && *holders.begin() != father) {
      Report() << Quoted(feature) << " names " << Quoted(father) << " as its father, but " << Quoted(*holders.begin())
               << " holds it";
    } else if (holders.empty()) {
      Report() << Quoted(feature) << " names " << Quoted(father)
               << " as its father, but its reverse index lists no component attribute of it";
    }
    if (held != feature->ownedSlots_) {
      Report() << Quoted(feature) << " counts " << feature->ownedSlots_ << " owned slots, but is held " << held
               << " times";
    }
  }

  // Father chains end: each chain is walked once, up to the first feature already settled.
  void CheckNoOwnershipCycle() {
    std::unordered_map<const Feature*, std::size_t> walkOf;  // the walk that first met the feature
    std::size_t walk = 0;
    for (Feature* member : members_) {
      ++walk;
      for (const Feature* step = member; step; step = step->father_) {
        const auto [place, fresh] = walkOf.emplace(step, walk);
        if (fresh) continue;
        if (place->second == walk) Report() << "ownership forms a cycle through " << Quoted(step);
        break;
      }
    }
  }

  // Each kept notice names an element that its holder owns, once; each kept flag has its notice.
  void CheckKeptNotices() {
    std::unordered_set<const Feature*> noticed;
    for (Feature* holder : members_) {
      const std::vector<Feature*>& notices = holder->KeptNotices();
      for (std::size_t place = 0; place < notices.size(); ++place) {
        Feature* element = notices[place];
        if (!known_.count(element)) {
          Report() << Quoted(holder) << " keeps a notice of a feature that is in no attribute of the model";
          continue;
        }
        if (!noticed.insert(element).second) Report() << "the kept notice of " << Quoted(element) << " is repeated";
        if (element->father_ != holder) {
          Report() << Quoted(holder) << " keeps a notice of " << Quoted(element) << ", which it does not own";
        }
        if (!element->keptByFather_) {
          Report() << Quoted(holder) << " keeps a notice of " << Quoted(element) << ", which is not marked kept";
        } else if (element->keptPlace_ != place) {
          Report() << "the kept notice of " << Quoted(element) << " believes it sits at place " << element->keptPlace_
                   << ", not " << place;
        }
      }
    }
    for (Feature* member : members_) {
      if (member->keptByFather_ && !noticed.count(member)) {
        Report() << Quoted(member) << " is marked kept but no notice names it";
      }
    }
  }

  // A pointing record is known by the pointing feature and by the feature it names, equally often.
  // The records join features of different documents, so the ends outside this one are read too
  // (each once); a record that outlived the feature it names is what this looks for.
  void CheckPointingRecords() {
    std::unordered_map<std::pair<const Feature*, const Feature*>, int, PairHash<const Feature*, const Feature*>>
        balance;  // (pointing, pointed) -> records held by the pointed feature less entries of the pointing one
    std::vector<const Feature*> outside;
    std::unordered_set<const Feature*> outsideSet;
    auto meet = [&](const Feature* feature) {
      if (!IsMember(feature) && outsideSet.insert(feature).second) outside.push_back(feature);
    };
    for (Feature* member : members_) {
      for (const auto& record : member->PointingRecords()) {
        ++balance[{Feature::PointingOf(*record), member}];
        meet(Feature::PointingOf(*record));
      }
      for (const Feature* target : member->PointsAt()) {
        --balance[{member, target}];
        meet(target);
      }
    }
    for (const Feature* stranger : outside) {
      for (const Feature* target : stranger->PointsAt()) {
        if (IsMember(target)) --balance[{stranger, target}];
      }
      for (const auto& record : stranger->PointingRecords()) {
        if (IsMember(Feature::PointingOf(*record))) ++balance[{Feature::PointingOf(*record), stranger}];
      }
    }
    for (const auto& [key, difference] : balance) {
      if (difference == 0) continue;
      Report() << Quoted(key.second) << " holds " << (difference > 0 ? "more" : "fewer") << " pointing records naming "
               << Quoted(key.first) << " than " << Quoted(key.first) << " knows of";
    }
  }

  static hooks::DamageDone RestoringReverseIndex(Feature* feature);
  static hooks::DamageDone Renamed(Feature* feature, Attribute* attribute, std::string name);

  Document* document_;
  std::vector<std::string> broken_;
  std::vector<Feature*> members_;                 // live members, in document order
  std::unordered_set<const Feature*> memberSet_;  // the same, for lookups
  std::unordered_set<const Feature*> known_;      // members and every feature that a link names
  std::unordered_set<const Attribute*> tallied_;  // attributes whose links are in links_
  std::unordered_map<LinkKey, int, PairHash<const Attribute*, const Feature*>> links_;  // link counts
};

namespace {

// A damage that could not be done: nothing to undo.
hooks::DamageDone Refused() { return hooks::DamageDone(E_INVALIDARG, nullptr); }
hooks::DamageDone Done(std::function<void()> undo) { return hooks::DamageDone(S_OK, std::move(undo)); }

// Puts value in place and gives the undo that puts the old value back.
template <class T>
hooks::DamageDone Replaced(T& place, T value) {
  T old = std::exchange(place, std::move(value));
  return Done([&place, old = std::move(old)]() mutable { place = std::move(old); });
}

}  // namespace

// The reverse index's entries, to put back after a damage: the index is emptied and refilled link by
// link, which makes the same entries in the same order.
hooks::DamageDone ConsistencyCheck::RestoringReverseIndex(Feature* feature) {
  std::vector<ReferrerIndex::Entry> entries(feature->referrers_.Entries().begin(), feature->referrers_.Entries().end());
  return Done([feature, entries = std::move(entries)] {
    ReferrerIndex& index = feature->referrers_;
    index.Clear();
    for (const ReferrerIndex::Entry& entry : entries) {
      for (int i = 0; i < entry.count; ++i) index.Add(entry.attribute);
    }
  });
}

// Points the block of attribute at a copy of its descriptions in which attribute's is renamed.
hooks::DamageDone ConsistencyCheck::Renamed(Feature* feature, Attribute* attribute, std::string name) {
  AttributeStore& store = feature->attributes_;
  auto& head = const_cast<AttributeBlockHead&>(attribute->Head());
  const bool inSchema = !store.schema_.empty() && &store.schema_.front().Head() == &head;
  const std::size_t count = inSchema ? store.schema_.size() : 1;
  const std::size_t place = attribute->place_;
  auto copy = std::make_shared<std::vector<AttributeSchema>>(head.specs, head.specs + count);
  (*copy)[place].name = std::move(name);
  const AttributeSchema* old = std::exchange(head.specs, copy->data());
  return Done([&head, old, copy] { head.specs = old; });
}

hooks::DamageDone ConsistencyCheck::Damage(Feature* feature, hooks::Damage damage, Feature* other,
                                           const char* attributeName) {
  using hooks::Damage;
  if (!feature) return Refused();
  Attribute* attribute = attributeName ? feature->Find(std::string_view(attributeName)) : nullptr;
  Document* document = feature->document_;
  switch (damage) {
    case Damage::kMemberTwice:
      if (!document) return Refused();
      document->members_.push_back(Feature::Retain(feature));
      ++document->liveMembers_;
      return Done([document] {
        document->members_.pop_back();
        --document->liveMembers_;
      });
    case Damage::kForeignDocument:
      return Replaced(feature->document_, other ? other->document_ : nullptr);
    case Damage::kWrongMemberIndex:
      return Replaced(feature->memberIndex_, feature->memberIndex_ + 1);
    case Damage::kRepeatedUuid:
      if (!other) return Refused();
      return Replaced(feature->uuid_, other->uuid_);
    case Damage::kWrongMemberCount:
      if (!document) return Refused();
      return Replaced(document->liveMembers_, document->liveMembers_ + 1);
    case Damage::kPartNotMember:
      if (!document || !other || other->document_ == document) return Refused();
      return Replaced(document->part_, other);
    case Damage::kWrongAttributeOwner:
      if (!attribute || !other) return Refused();
      return Replaced(const_cast<AttributeBlockHead&>(attribute->Head()).owner, other);
    case Damage::kDuplicateName: {
      const std::string first = feature->attributes_.size() > 0 ? feature->attributes_[0].Name() : std::string();
      if (!attribute || attribute == &feature->attributes_[0]) return Refused();
      return Renamed(feature, attribute, first);
    }
    case Damage::kUnindexedName:
      if (!attribute) return Refused();
      return Renamed(feature, attribute, attribute->Name() + " (unindexed)");
    case Damage::kWrongShape:
      if (!attribute || (!attribute->Holds<int>() && !attribute->Holds<double>())) return Refused();
      // Both live in the slot and need no destruction, so either may stand for the other.
      return Replaced(attribute->stored_, attribute->Holds<int>() ? StoredAs::kReal : StoredAs::kInteger);
    case Damage::kEmptyExternal: {
      if (!attribute || !attribute->Holds<std::vector<ZYMILinkableObject_var>>()) return Refused();
      auto& objects = attribute->Value<std::vector<ZYMILinkableObject_var>>();
      objects.emplace_back();
      return Done([&objects] { objects.pop_back(); });
    }
    case Damage::kFlipAssigned:
      if (!attribute) return Refused();
      return Replaced(attribute->assigned_, !attribute->assigned_);
    case Damage::kDanglingAttributeReference:
      if (!attribute || !attribute->Holds<AttributeReference>()) return Refused();
      return Replaced(attribute->Value<AttributeReference>().name, std::string("(no such attribute)"));
    case Damage::kEmptyReverseEntry:
    case Damage::kReverseEntryTwice: {
      ReferrerIndex& index = feature->referrers_;
      if (index.Empty()) return Refused();
      hooks::DamageDone undo = RestoringReverseIndex(feature);
      // Entries that Add never makes go straight into the list of many entries.
      if (!index.HasMany()) {
        if (!index.many_) index.many_ = std::make_unique<ReferrerIndex::Many>();
        index.many_->entries.push_back(std::exchange(index.single_, {nullptr, 0}));
      }
      std::vector<ReferrerIndex::Entry>& entries = index.many_->entries;
      entries.push_back(damage == Damage::kEmptyReverseEntry ? ReferrerIndex::Entry{nullptr, 1} : entries.front());
      index.many_->positions.reset();
      return undo;
    }
    case Damage::kReverseEntryNotALink: {
      if (!attribute || attribute->Links()) return Refused();
      hooks::DamageDone undo = RestoringReverseIndex(feature);
      feature->referrers_.Add(attribute);
      return undo;
    }
    case Damage::kExtraReverseCount: {
      if (!other) return Refused();
      for (Attribute& linking : other->attributes_) {
        if (!linking.Links()) continue;
        hooks::DamageDone undo = RestoringReverseIndex(feature);
        feature->referrers_.Add(&linking);
        return undo;
      }
      return Refused();
    }
    case Damage::kDropReverseEntry: {
      if (feature->referrers_.Empty()) return Refused();
      hooks::DamageDone undo = RestoringReverseIndex(feature);
      feature->referrers_.Erase(feature->referrers_.Entries().front().attribute);
      return undo;
    }
    case Damage::kWrongFather:
      return Replaced(feature->father_, other);
    case Damage::kExtraOwnedSlot:
      return Replaced(feature->ownedSlots_, feature->ownedSlots_ + 1);
    case Damage::kFatherCycle: {
      if (!other) return Refused();
      Feature* const fatherOfFeature = std::exchange(feature->father_, other);
      Feature* const fatherOfOther = std::exchange(other->father_, feature);
      return Done([=] {
        feature->father_ = fatherOfFeature;
        other->father_ = fatherOfOther;
      });
    }
    case Damage::kStaleKeptNotice: {
      if (!other) return Refused();
      std::vector<Feature*>& notices = feature->MutableKeptNotices();
      notices.push_back(other);
      return Done([&notices] { notices.pop_back(); });
    }
    case Damage::kFlipKept:
      return Replaced(feature->keptByFather_, !feature->keptByFather_);
    case Damage::kWrongKeptPlace:
      if (!feature->keptByFather_) return Refused();
      return Replaced(feature->keptPlace_, feature->keptPlace_ + 1);
    case Damage::kOneSidedPointing: {
      if (!other) return Refused();
      std::vector<Feature*>& pointsAt = feature->MutablePointsAt();
      pointsAt.push_back(other);
      return Done([&pointsAt] { pointsAt.pop_back(); });
    }
  }
  return Refused();
}

}  // namespace qor::embedded::detail

namespace qor::embedded {

std::vector<std::string> CheckConsistency(const Document& document) {
  return detail::ConsistencyCheck(detail::Document::From(document.container.get())).Run();
}

hooks::DamageDone hooks::DamageModel(ZYMBaseUnknown* feature, Damage damage, ZYMBaseUnknown* other,
                                     const char* attribute) {
  return detail::ConsistencyCheck::Damage(detail::Feature::From(feature), damage, detail::Feature::From(other),
                                          attribute);
}

}  // namespace qor::embedded
