/*
 * Converts between UTF-8 and UTF-16 and counts, slices, lowers and compares UTF-8 text by code
 * point. The work rests on one pair of helpers: Decode reads a code point at a byte index and
 * moves the index on, and Encode appends one to a string. As the functions here share that Decode,
 * they agree on what one character is, malformed bytes included.
 */
#include "base/Text.h"

#include <algorithm>
#include <vector>

namespace base {
namespace {

// Decodes one code point; a malformed byte stands for itself (U+DC00 + byte
// would be lossy, so the byte is taken as Latin-1 instead).
char32_t Decode(const std::string& s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // An index past the end counts as no continuation byte, so a sequence cut off by the end of
    // the text falls through to the single-byte case.
    auto cont = [&](std::size_t k) {
        return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(i + 1)) {
        char32_t c = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
        char32_t c = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                     (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
        i += 3;
        return c;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t c = ((b0 & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                     ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
        i += 4;
        return c;
    }
    // Moving on by one byte even here is what lets the loops over a text end. A lone C3 byte gives
    // U+00C3, which Encode then writes as two bytes.
    ++i;
    return b0;
}

// Surrogates get no special treatment: a lone one is below 0x10000 and takes three bytes, which
// Decode turns back into the same value.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) out.push_back(Decode(s, i));
    return out;
}

// Takes the characters from `from` up to but not including `to`; a range reaching past the end is
// cut short, so callers need not clamp it.
std::string Encode(const std::vector<char32_t>& cs, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t k = from; k < to && k < cs.size(); ++k) Encode(cs[k], out);
    return out;
}

char32_t Lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;                // Latin-1
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {  // Latin Extended-A
        // In these two runs the capital has the odd number, as 0x141 goes to 0x142; in the rest of
        // the block an even one steps up, as 0x100 goes to 0x101.
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    // This row lies 80 below its small letters, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

std::string ToUtf8(const std::u16string& text) {
    // Plain ASCII, the usual case, is copied unit for unit.
    std::size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
    std::string out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii == text.size()) return out;
    // Three bytes for each unit after the ASCII start is the most needed, since a surrogate pair
    // takes four bytes for its two units.
    out.reserve(text.size() + (text.size() - ascii) * 2);
    for (std::size_t i = ascii; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
            // partner skips this and is encoded as it stands.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        Encode(c, out);
    }
    return out;
}

std::u16string ToUtf16(const std::string& text) {
    // Never more code units than bytes; plain ASCII, the usual case, is
    // copied unit for unit.
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    out.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i));
    while (i < text.size()) {
        char32_t c = Decode(text, i);
        if (c >= 0x10000) {
            // The reverse of the pairing in ToUtf8: 0x1F600 leaves 0xF600, whose upper part 0x3D
            // gives D83D and lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

int CharCount(const std::string& text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) Decode(text, i);
    return n;
}

// A negative start becomes 0 without shortening the count, so start -1 and count 2 on "abc" give
// "ab". A start past the end gives an empty text.
std::string CharSlice(const std::string& text, int start, int count) {
    const auto cs = Decode(text);
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    const auto from = static_cast<std::size_t>(start);
    return Encode(cs, from, from + static_cast<std::size_t>(count));
}

// `from` must be where a character begins; inside one, each remaining continuation byte would
// count as a character.
std::size_t CharOffset(const std::string& text, std::size_t from, int count) {
    for (; count > 0 && from < text.size(); --count) Decode(text, from);
    return std::min(from, text.size());
}

std::string NextChar(const std::string& text, std::size_t& at) {
    std::string out;
    // Encoded anew rather than copied, so a malformed byte comes out in the same two-byte form as
    // from CharSlice.
    if (at < text.size()) Encode(Decode(text, at), out);
    return out;
}

std::string LastChars(const std::string& text, int count) {
    const auto cs = Decode(text);
    const auto n = static_cast<std::size_t>(count < 0 ? 0 : count);
    // The test keeps the unsigned subtraction from wrapping when more characters are asked for
    // than there are; the whole text is then returned.
    return Encode(cs, cs.size() > n ? cs.size() - n : 0, cs.size());
}

std::string ToLower(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) Encode(Lower(Decode(text, i)), out);
    return out;
}

// Character by character, without making the lower-case copies: a list
// searched for a name compares every row.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (Lower(Decode(a, i)) != Lower(Decode(b, j))) return false;
    // Both must be used up, or "ab" would equal "abc".
    return i == a.size() && j == b.size();
}

}  // namespace base
