// Damaged builds: the conformance kit's own tests build this platform once more with
// QOR_MINIMAL_DAMAGE_HOOKS, so that one behaviour, named by the environment variable
// QOR_MINIMAL_DAMAGE, can be broken at run time and the kit shown to notice. The platform that is
// installed is built without the hooks: there Damaged is false and costs nothing.
#pragma once

namespace qor::minimal {

#ifdef QOR_MINIMAL_DAMAGE_HOOKS
// True when QOR_MINIMAL_DAMAGE names this damage.
bool Damaged(const char* name);
#else
constexpr bool Damaged(const char*) { return false; }
#endif

}  // namespace qor::minimal
