// The members of a container as its member listing hands them over.
#pragma once

#include "ZYMLists.h"
#include "ZYMVar.h"

namespace qor::spec {

// Every non-null entry of the listing carries a reference. Next takes the entries over into a
// handle one by one, in order; the destructor gives back every entry not taken, so no reference is
// lost when the listing or a visit throws half way.
class ListedMembers {
 public:
  ListedMembers() = default;
  ListedMembers(const ListedMembers&) = delete;
  ListedMembers& operator=(const ListedMembers&) = delete;
  ~ListedMembers() {
    ZYMBaseUnknown_var rest;
    while (Next(rest)) {
    }
  }

  // The sequence to give the container's member listing.
  _SEQUENCE_ZYMBaseUnknown_ptr& ToFill() noexcept { return members_; }

  // Takes the next entry into member (empty for a null entry); false once every entry was taken.
  bool Next(ZYMBaseUnknown_var& member) {
    if (next_ >= members_._length()) return false;
    member = ZYMBaseUnknown_var::Adopt(members_[next_++]);
    return true;
  }

 private:
  _SEQUENCE_ZYMBaseUnknown_ptr members_;
  unsigned int next_ = 0;
};

}  // namespace qor::spec
