// The temporary names under which the POSIX platform writes a list until
// it is complete, and the removal of those that a run which could not
// remove its own (one ended by SIGKILL) left behind.
#pragma once

#include <random>
#include <string>

namespace mondlst::posix {

/// A temporary name beside the file `target` (a path): in its directory,
/// "." and its base name, ".mondlst-", this process's id, "-" and six
/// letters or digits drawn from `random`.
std::string tempNameBeside(const std::string& target, std::minstd_rand& random);

/// Removes from `dir` ("" for the current directory) the files that runs
/// which have ended left there: a file named as tempNameBeside names it is
/// removed when no process of its id runs on this machine and it has not
/// been changed for ten minutes. Failures are ignored.
void removeLeftovers(const std::string& dir);

}  // namespace mondlst::posix
