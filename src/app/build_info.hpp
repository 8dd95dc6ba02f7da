#pragma once
// What this binary is: the version (set once, in CMakeLists.txt) and the
// commit it was built from.
#include <string>

namespace nl::app {

/// The commit's short hash, with "-dirty" when the tree had uncommitted
/// changes, or "unknown" when built outside git.
const char* build_commit();

/// "nitrolane 0.1.0 (commit 0123456789ab)", as --version prints it.
inline std::string version_line() { return std::string("nitrolane ") + NL_VERSION + " (commit " + build_commit() + ")"; }

}  // namespace nl::app
