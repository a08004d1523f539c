// Code page 865, the character set of the program's texts, names and keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The Unicode character a code stands for; codes below 128 stand for themselves.
char32_t Cp865ToUnicode(uint8_t code);
// The code of a Unicode character, if code page 865 has it.
std::optional<uint8_t> Cp865FromUnicode(char32_t c);
// DOS upper case of a code (ASCII letters and the accented pairs).
uint8_t Cp865Upper(uint8_t code);

// UTF-8 text to code page 865; nothing if a character has no code or the UTF-8 is broken.
std::optional<std::string> Utf8ToCp865(const std::string& utf8);
std::string Cp865ToUtf8(const std::string& text);
