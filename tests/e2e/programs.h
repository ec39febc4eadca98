// The programs that the end-to-end tests run: by default those of this
// build. MONDLST_E2E_PROGRAMS names a directory that holds a mondlst and a
// mondlst-batch to run instead (another build's, such as a cross build's),
// and MONDLST_E2E_EMULATOR a command that runs them (such as qemu-aarch64),
// so that the programs of another processor are tested by this harness.
#pragma once

#include <string>

namespace mondlst::e2e {

/// The path that starts mondlst: the program itself or, under an emulator,
/// a script that runs it there.
const std::string& programPath();

/// The same for mondlst-batch.
const std::string& batchProgramPath();

/// Whether the programs run under an emulator (MONDLST_E2E_EMULATOR).
bool underEmulator();

}  // namespace mondlst::e2e
