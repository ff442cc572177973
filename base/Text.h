// Texts are UTF-8 throughout the system. Conversions from UTF-16 keep lone
// surrogates (encoded as WTF-8), so a text read from the host or a resource
// converts back to exactly what it was.
#pragma once

#include <string>

namespace base {

std::string ToUtf8(const std::u16string& text);
std::u16string ToUtf16(const std::string& text);

// Length and slices in characters (code points), as the dialog counts them.
int CharCount(const std::string& text);
std::string CharSlice(const std::string& text, int start, int count);
std::string LastChars(const std::string& text, int count);
// Where the character `count` characters on from byte `from` begins (the
// end at most); the character at byte `at` as CharSlice gives it, with `at`
// moved past it. Walking a text so costs its length once.
std::size_t CharOffset(const std::string& text, std::size_t from, int count);
std::string NextChar(const std::string& text, std::size_t& at);

// Lower case of letters in the Latin, Greek and Cyrillic blocks; other
// characters are kept.
std::string ToLower(const std::string& text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace base
