// The program's variables outside its procedures. Each is zero at every start of the program,
// so that a second run in the same process (as the tests make) starts as the first did.
// Defined with PROGRAM_VARIABLE, a variable is reset with the others; none can be forgotten.
#pragma once

#include <type_traits>

namespace program_variables {
// Notes how to zero one variable; true, for the static that records it.
bool Register(void (*reset)());
}  // namespace program_variables

// Zeroes every program variable: the first step of a start.
void ResetProgramVariables();

// NOLINTBEGIN(bugprone-macro-parentheses): a type and a name cannot stand in parentheses.
#define PROGRAM_VARIABLE(type, name)                      \
  std::type_identity_t<type> name{};                      \
  [[maybe_unused]] static const bool name##_registered_ = \
      ::program_variables::Register([] { name = std::type_identity_t<type>{}; })
// NOLINTEND(bugprone-macro-parentheses)
