/*
 * Puts CLI11's parsing behind checks and messages in the program's own wording. A validator
 * accepts a value by returning an empty string and otherwise returns what is wrong; where that
 * text begins with "takes " or "needs ", Parse joins it to the option's name. Parse and Answer
 * both report a usage error through UsageError, whose 2 they pass on as their own result.
 */
#include "host/start/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

int UsageError(const CLI::App& app, const std::string& message) {
  std::cerr << app.get_name() << ": " << message << "\nTry '" << app.get_name() << " --help'.\n";
  return 2;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

CLI::Option* Flag(CLI::App& app, const std::string& names, bool& value) {
  return app.add_flag(names, value)
      ->disable_flag_override()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Validator WholeNumber(long lo, long hi) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, range](std::string& v) -> std::string {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old value would reject a good
        // number.
        errno = 0;
        long n = std::strtol(v.c_str(), &end, 10);
        // An empty string also leaves end at the terminator, so it needs its own test; "12x" stops
        // at the x and is refused.
        if (v.empty() || *end || errno || n < lo || n > hi) return "takes a whole number from " + range;
        return "";
      },
      "N");
}

CLI::Validator NotEmpty(const std::string& what) {
  return CLI::Validator([what](std::string& v) -> std::string { return v.empty() ? "needs " + what : ""; },
                        "VALUE");
}

CLI::Validator DriveMapping() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        // At least three characters, so "A=" with no directory is refused here.
        if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
          return "takes X=DIR, for example --drive A=/tmp/floppy";
        }
        std::error_code ec;
        if (!std::filesystem::is_directory(v.substr(2), ec)) return "no directory " + v.substr(2);
        return "";
      },
      "X=DIR");
}

int Parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // CLI11 names a flag given a value by its long name, without the dashes.
    const std::string override = " was given a disallowed flag override";
    if (EndsWith(what, override)) {
      what = "--" + what.substr(0, what.size() - override.size()) + " takes no value";
    }
    // "--scale: 1 required N missing", "--printer: needs a path": the option, then what it needs.
    const size_t colon = what.find(": ");
    if (what.rfind("--", 0) == 0 && colon != std::string::npos) {
      const std::string option = what.substr(0, colon), rest = what.substr(colon + 2);
      // "--scale: takes a whole number from 1 to 8" loses its colon below; a text with another
      // beginning, such as "no directory /x", keeps it.
      if (rest.rfind("1 required", 0) == 0) {
        what = option + " needs a value";
      } else if (rest.rfind("needs ", 0) == 0 || rest.rfind("takes ", 0) == 0) {
        what = option + " " + rest;
      }
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
      // The first argument left over; after "--" it is no option, whatever it looks like.
      std::string first;
      bool afterDashes = false;
      for (const std::string& r : app.remaining()) {
        if (r == "--") {
          afterDashes = true;
          continue;
        }
        first = r;
        break;
      }
      // A lone "-" counts as an argument, not an option, hence the size test.
      what = !afterDashes && first.size() > 1 && first[0] == '-' ? "unknown option '" + first + "'"
                                                                 : "unexpected argument '" + first + "'";
    }
    return UsageError(app, what);
  }
  return 0;
}

int Answer(const CLI::App& app, const std::string& text) {
  size_t given = 0;
  // The option being answered is counted too, so one is the expected total; --help given twice
  // makes two and is refused.
  for (const CLI::Option* o : app.get_options()) given += o->count();
  if (given > 1) return UsageError(app, "--help and --version take no other arguments");
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Output is buffered, so a full disk may show only at the flush.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", app.get_name().c_str(),
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
