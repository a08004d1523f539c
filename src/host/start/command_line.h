// What malerik and malerik-convert share of their command lines: CLI11 with the conventions
// of a GNU program (-- ends the options, --opt=value and --opt value, usage errors with
// status 2 that name what is wrong, --help and --version that fail when they cannot write).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// A flag that takes no value: --help=foo is a usage error.
CLI::Option* Flag(CLI::App& app, const std::string& names, bool& value);

// A whole number from lo to hi.
CLI::Validator WholeNumber(long lo, long hi);
// A value that is not empty; `what` says what it is ("a path").
CLI::Validator NotEmpty(const std::string& what);
// X=DIR: a drive letter and an existing directory.
CLI::Validator DriveMapping();

// Parses; 0 when all is well, else 2 after one line that says what is wrong.
int Parse(CLI::App& app, int argc, char** argv);

// Writes --help's or --version's text: 0, or 1 with a message when it cannot be written;
// 2 when other arguments came with it.
int Answer(const CLI::App& app, const std::string& text);
