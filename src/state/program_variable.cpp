/*
 * Collects a reset procedure for each registered variable and runs them in order of registration.
 */
#include "state/program_variable.h"

#include <vector>

namespace {

// A static inside a function is built on first use, so variables in other files can register
// during static initialisation, whatever its order.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

bool program_variables::Register(void (*reset)()) {
  Resets().push_back(reset);
  return true;
}

void ResetProgramVariables() {
  for (auto reset : Resets()) reset();
}
