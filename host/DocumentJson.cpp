#include "host/DocumentJson.h"

#include <rapidjson/reader.h>

// Only for its shortest round-trip digits of a double: the very digits every
// document was saved with before, so that an unchanged value keeps its text.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace host::json {

void* NewAllocator::Realloc(void* original, std::size_t originalSize, std::size_t size) {
    if (size == 0) {
        Free(original);
        return nullptr;
    }
    void* moved = ::operator new(size);
    if (original) {
        std::memcpy(moved, original, std::min(originalSize, size));
        Free(original);
    }
    return moved;
}

namespace {

// Line and column (1-based, columns in characters) of a byte offset.
std::string Place(const std::string& text, std::size_t offset) {
    const std::size_t end = std::min(offset, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// A text quoted from the file, cut to a readable length (on a character boundary).
std::string Shortened(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown + 20) return std::string(text);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string TooLarge(std::string_view number) { return "a number too large to be stored ('" + Shortened(number) + "')"; }

// Of a number that a double cannot hold: whether it is too large (not too small).
bool AboveOne(std::string_view number) {
    std::size_t i = number.empty() || number[0] != '-' ? 0 : 1;
    long long order = 0;  // of the first significant digit: 1 for the units
    bool seen = false;
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
        if (seen || number[i] != '0') ++order, seen = true;
    if (i < number.size() && number[i] == '.')
        for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            if (!seen) {
                if (number[i] != '0') seen = true;
                else --order;
            }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1LL << 40);
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0;
}

// Builds the tree as the parser reads, refusing a member written twice and
// a value nested deeper than kMaxDepth; numbers are converted here, exactly
// (a whole number to 64 bits, beyond that a double; a double that would be
// infinite is refused). Each open container keeps only its own name; the
// whole path is joined only for a message, so the cost stays linear.
class Builder {
public:
    // base: the text parsed in place, where each string and number read lies.
    Builder(Tree& tree, const char* base) : tree_(tree), base_(base) {}

    std::string error;                 // set when the parse stopped here
    std::optional<std::size_t> errorAt;  // of a syntax error

    bool Null() { return Item(), tree_.Null(); }
    bool Bool(bool b) { return Item(), tree_.Bool(b); }
    bool Int(int i) { return Item(), tree_.Int(i); }
    bool Uint(unsigned i) { return Item(), tree_.Uint(i); }
    bool Int64(std::int64_t i) { return Item(), tree_.Int64(i); }
    bool Uint64(std::uint64_t i) { return Item(), tree_.Uint64(i); }
    bool Double(double d) { return Item(), tree_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        const std::string_view number(s, length);
        const char* end = s + length;
        if (number.find_first_of(".eE") == std::string_view::npos) {
            if (number[0] == '-') {
                std::int64_t v = 0;
                if (std::from_chars(s, end, v).ec == std::errc()) return Int64(v);
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(s, end, v).ec == std::errc()) return Uint64(v);
            }
        }
        double d = 0;
        const auto [ptr, ec] = std::from_chars(s, end, d);
        if (ec == std::errc::result_out_of_range) {
            if (AboveOne(number)) {
                error = TooLarge(number);
                errorAt = static_cast<std::size_t>(s - base_);
                return false;
            }
            d = number[0] == '-' ? -0.0 : 0.0;  // below the smallest double
        }
        return Double(d);
    }
    bool String(const char* s, rapidjson::SizeType length, bool copy) {
        if (!Paired(s, length)) return false;
        return Item(), tree_.String(s, length, copy);
    }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) {
        if (!Paired(s, length)) return false;
        Frame& f = frames_[depth_ - 1];
        const std::string_view key(s, length);
        bool repeated = false;
        if (f.keys.size() < 16) {
            repeated = std::find(f.keys.begin(), f.keys.end(), key) != f.keys.end();
            f.keys.push_back(key);
            if (f.keys.size() == 16) f.many.insert(f.keys.begin(), f.keys.end());
        } else {
            repeated = !f.many.insert(key).second;
        }
        if (repeated) {
            error = Path(key) + ": duplicate member";
            return false;
        }
        key_ = key;
        return tree_.Key(s, length, copy);
    }
    bool StartObject() { return Open(false) && tree_.StartObject(); }
    bool StartArray() { return Open(true) && tree_.StartArray(); }
    bool EndObject(rapidjson::SizeType members) { return Close(), tree_.EndObject(members); }
    bool EndArray(rapidjson::SizeType items) { return Close(), tree_.EndArray(items); }

private:
    struct Frame {
        bool array = false;
        std::size_t items = 0;     // an array's, so far
        std::string_view name;     // in an object: the member's name
        std::size_t index = 0;     // in an array: the item's place
        bool inArray = false;
        std::vector<std::string_view> keys = {};              // an object's members so far
        std::unordered_set<std::string_view> many = {};        // the same, once there are many
    };

    static std::string Part(bool inArray, std::size_t index, std::string_view name) {
        return inArray ? "[" + std::to_string(index) + "]" : std::string(name);
    }
    // The path of the open containers, then last.
    std::string Path(const std::string& last) const {
        std::string path;
        auto add = [&](const std::string& part) {
            if (!path.empty() && (part.empty() || part.front() != '[')) path += '.';
            path += part;
        };
        for (std::size_t i = 1; i < depth_; ++i) add(Part(frames_[i].inArray, frames_[i].index, frames_[i].name));
        if (!last.empty()) add(last);
        return path;
    }
    std::string Path(std::string_view last) const { return Path(std::string(last)); }

    void Item() {
        if (depth_ > 0 && frames_[depth_ - 1].array) ++frames_[depth_ - 1].items;
    }
    bool Open(bool array) {
        const bool inArray = depth_ > 0 && frames_[depth_ - 1].array;
        const std::size_t index = inArray ? frames_[depth_ - 1].items : 0;
        if (depth_ >= kMaxDepth) {
            error = (depth_ == 0 ? std::string("(top level)") : Path(Part(inArray, index, key_))) + ": nested deeper than " +
                    std::to_string(kMaxDepth) + " levels";
            return false;
        }
        Item();
        if (frames_.size() == depth_) frames_.emplace_back();
        Frame& f = frames_[depth_++];
        f.array = array;
        f.items = 0;
        f.inArray = inArray;
        f.index = index;
        f.name = inArray ? std::string_view() : key_;
        f.keys.clear();
        f.many.clear();
        return true;
    }
    void Close() { --depth_; }

    // The parser takes a lone low surrogate escape ("\udc00") for a character.
    bool Paired(const char* s, std::size_t length) {
        const void* lead = std::memchr(s, '\xED', length);
        if (!lead) return true;
        const std::string_view text(s, length);
        for (std::size_t i = static_cast<const char*>(lead) - s; i + 1 < text.size(); ++i)
            if (text[i] == '\xED' && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                error = "syntax error: an unpaired UTF-16 surrogate in a \\u escape";
                errorAt = static_cast<std::size_t>(s - base_) - 1;  // its opening quote
                return false;
            }
        return true;
    }
    Tree& tree_;
    const char* base_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::string_view key_;
};

// The number at a place of the text.
std::string_view NumberAt(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\0' && std::strchr("+-.eE0123456789", text[end])) ++end;
    return std::string_view(text).substr(at, end - at);
}

std::string Found(const std::string& text, std::size_t at) {
    if (at >= text.size()) return ", found the end of the file";
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) return std::string(", found '") + static_cast<char>(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", c);
    return std::string(", found byte 0x") + hex;
}

std::string SyntaxMessage(rapidjson::ParseErrorCode code, const std::string& text, std::size_t at) {
    using namespace rapidjson;
    switch (code) {
        case kParseErrorDocumentEmpty:
        case kParseErrorValueInvalid: return "syntax error: expected a value" + Found(text, at);
        case kParseErrorDocumentRootNotSingular:
            return "syntax error: expected the end of the file after the top-level value" + Found(text, at);
        case kParseErrorObjectMissName: return "syntax error: expected a member name in double quotes" + Found(text, at);
        case kParseErrorObjectMissColon: return "syntax error: expected ':' after the member name" + Found(text, at);
        case kParseErrorObjectMissCommaOrCurlyBracket: return "syntax error: expected ',' or '}' after the member" + Found(text, at);
        case kParseErrorArrayMissCommaOrSquareBracket: return "syntax error: expected ',' or ']' after the item" + Found(text, at);
        case kParseErrorStringUnicodeEscapeInvalidHex: return "syntax error: expected four hex digits after \\u";
        case kParseErrorStringUnicodeSurrogateInvalid: return "syntax error: an unpaired UTF-16 surrogate in a \\u escape";
        case kParseErrorStringEscapeInvalid:
            if (at < text.size() && static_cast<unsigned char>(text[at]) < 0x20)
                return "syntax error: a control character in a string" + Found(text, at);
            return "syntax error: an escape other than \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u";
        case kParseErrorStringMissQuotationMark: return "syntax error: a string without its closing quotation mark";
        case kParseErrorStringInvalidEncoding: return "syntax error: a string that is not UTF-8";
        case kParseErrorNumberTooBig: return TooLarge(NumberAt(text, at));
        case kParseErrorNumberMissFraction: return "syntax error: expected a digit after the decimal point" + Found(text, at);
        case kParseErrorNumberMissExponent: return "syntax error: expected a digit in the exponent" + Found(text, at);
        default: return "syntax error";
    }
}

}  // namespace

namespace {

// The same double as a number the parser takes, as long as the number
// (padded with blanks); empty when there is none. The parser refuses some
// numbers a double holds: "0e400", or 400 digits before a negative exponent.
std::string Held(std::string_view number) {
    double d = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), d);
    if (end != number.data() + number.size()) return {};
    if (ec == std::errc::result_out_of_range) {
        if (AboveOne(number)) return {};
        d = number[0] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return {};
    }
    char digits[40];
    std::string held(digits, std::to_chars(digits, digits + sizeof digits, d).ptr);
    if (held.find_first_of(".e") == std::string::npos) held += ".0";  // still a double, not a whole number
    if (held.size() > number.size()) return {};
    held.resize(number.size(), ' ');
    return held;
}

}  // namespace

bool Parse(const std::string& text, std::string& buffer, Tree& tree, ParseFailure& failure) {
    // The parser takes a NUL byte for the end of the text.
    const std::size_t nul = text.find('\0');
    std::vector<std::pair<std::size_t, std::string>> rewritten;  // numbers given in another form
    for (;;) {
        // Parsed in place; the padding lets the parser read a little past the
        // end of a sequence cut short without leaving the buffer.
        buffer.reserve(text.size() + 16);
        buffer.assign(text).append(16, '\0');
        if (buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) buffer.replace(0, 3, "   ");  // a byte-order mark is skipped
        for (const auto& [at, number] : rewritten) buffer.replace(at, number.size(), number);

        Tree parsed;
        rapidjson::InsituStringStream stream(buffer.data());
        Builder builder(parsed, buffer.data());
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, NewAllocator> reader;
        auto generate = [&](Tree&) {
            constexpr unsigned kFlags =
                rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
            return !reader.Parse<kFlags>(stream, builder).IsError();
        };
        parsed.Populate(generate);
        if (!builder.error.empty()) {
            failure.message = builder.error;
            if (builder.errorAt) failure.place = Place(text, *builder.errorAt);
            return false;
        }
        if (reader.HasParseError() || nul != std::string::npos) {
            const std::size_t at = reader.HasParseError() ? reader.GetErrorOffset() : nul;
            if (nul != std::string::npos && at >= nul) {
                failure.message = "syntax error: a NUL byte, which JSON text never holds";
                failure.place = Place(text, nul);
                return false;
            }
            // Each such number costs a parse of the whole text; a few are enough.
            if (reader.GetParseErrorCode() == rapidjson::kParseErrorNumberTooBig && rewritten.size() < 8) {
                std::string held = Held(NumberAt(text, at));
                if (!held.empty()) {
                    rewritten.emplace_back(at, std::move(held));
                    continue;
                }
            }
            failure.message = SyntaxMessage(reader.GetParseErrorCode(), text, at);
            failure.place = Place(text, at);
            return false;
        }
        tree.Swap(parsed);
        return true;
    }
}

// The room is reserved at once but filled in steps, each zeroed just before
// the text reaches it: no page is touched that the text does not reach.
// Past the room the string doubles.
Writer::Writer(bool indented, std::size_t expected) : indented_(indented) {
    text_.reserve(expected);
    items_.reserve(16);
}

void Writer::Grow(std::size_t n) {
    constexpr std::size_t kStep = std::size_t{64} << 10;
    text_.resize(std::max(used_ + n, std::min(text_.size() + kStep, text_.capacity())));
}

std::string Writer::Take() {
    text_.resize(used_);
    return std::move(text_);
}

void Writer::Put(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
}

void Writer::Literal(std::string_view word) {
    Before();
    Put(word);
}

void Writer::NewLine() {
    const std::size_t indent = 2 * items_.size();
    char* at = Room(1 + indent);
    at[0] = '\n';
    std::memset(at + 1, ' ', indent);
}

void Writer::Before() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (items_.empty()) return;
    if (items_.back()++ > 0) *Room(1) = ',';
    if (indented_) NewLine();
}

void Writer::Open(char bracket) {
    Before();
    *Room(1) = bracket;
    items_.push_back(0);
}

void Writer::Close(char bracket) {
    const std::size_t items = items_.back();
    items_.pop_back();
    if (indented_ && items > 0) NewLine();
    *Room(1) = bracket;
}

namespace {

// Written as it is between quotes.
bool Plain(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\\')
            return false;
    return true;
}

}  // namespace

void Writer::Key(std::string_view name) {
    // The usual case in one go: a plain name after the comma and the indent.
    if (indented_ && !afterKey_ && !items_.empty() && Plain(name)) {
        const bool comma = items_.back()++ > 0;
        const std::size_t indent = 2 * items_.size();
        char* at = Room(comma + 1 + indent + name.size() + 4);
        if (comma) *at++ = ',';
        *at++ = '\n';
        std::memset(at, ' ', indent);
        at += indent;
        *at++ = '"';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        std::memcpy(at, "\": ", 3);
        afterKey_ = true;
        return;
    }
    Before();
    Quoted(name);
    Put(indented_ ? ": " : ":");
    afterKey_ = true;
}

void Writer::String(std::string_view text) {
    Before();
    if (Plain(text)) {
        char* at = Room(text.size() + 2);
        *at++ = '"';
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at[text.size()] = '"';
        return;
    }
    Quoted(text);
}

void Writer::Quoted(std::string_view text) {
    *Room(1) = '"';
    std::size_t plain = 0;  // the start of the bytes not yet copied
    auto flush = [&](std::size_t to) { Put(text.substr(plain, to - plain)); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        flush(i);
        if (c < 0x80) {
            switch (c) {
                case '"': Put("\\\""); break;
                case '\\': Put("\\\\"); break;
                case '\b': Put("\\b"); break;
                case '\t': Put("\\t"); break;
                case '\n': Put("\\n"); break;
                case '\f': Put("\\f"); break;
                case '\r': Put("\\r"); break;
                default: {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    Put(escaped);
                }
            }
            ++i;
        } else {
            // A UTF-8 sequence: its length and the range of its second byte.
            std::size_t length = 0;
            unsigned char low = 0x80, high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) length = 2;
            else if (c >= 0xE0 && c <= 0xEF) length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
            else if (c >= 0xF0 && c <= 0xF4) length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
            std::size_t valid = length ? 1 : 0;  // bytes of the sequence that fit so far
            while (valid > 0 && valid < length && i + valid < text.size()) {
                const unsigned char next = static_cast<unsigned char>(text[i + valid]);
                if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF)) break;
                ++valid;
            }
            if (valid == length && length > 0) {
                Put(text.substr(i, length));
                i += length;
            } else {
                // The bytes that began a sequence, or a byte that begins none, as
                // one replacement character; the byte that broke it is read again.
                Put("\xEF\xBF\xBD");
                i += valid ? valid : 1;
            }
        }
        plain = i;
    }
    flush(i);
    *Room(1) = '"';
}

void Writer::Integer(std::int64_t value) {
    Before();
    char digits[24];
    Put({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)});
}

void Writer::Unsigned(std::uint64_t value) {
    Before();
    char digits[24];
    Put({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)});
}

void Writer::Number(double value) {
    Before();
    if (!std::isfinite(value)) {
        Put("null");
        return;
    }
    char digits[64];
    Put({digits, static_cast<std::size_t>(nlohmann::detail::to_chars(digits, digits + sizeof digits, value) - digits)});
}

void Writer::Tree(const Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType: Null(); break;
        case rapidjson::kFalseType: Bool(false); break;
        case rapidjson::kTrueType: Bool(true); break;
        case rapidjson::kStringType: String({value.GetString(), value.GetStringLength()}); break;
        case rapidjson::kNumberType:
            if (value.IsUint64()) Unsigned(value.GetUint64());
            else if (value.IsInt64()) Integer(value.GetInt64());
            else Number(value.GetDouble());
            break;
        case rapidjson::kObjectType:
            BeginObject();
            for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
                Key({m->name.GetString(), m->name.GetStringLength()});
                Tree(m->value);
            }
            EndObject();
            break;
        case rapidjson::kArrayType:
            BeginArray();
            for (const Value& item : value.GetArray()) Tree(item);
            EndArray();
            break;
    }
}

std::string Compact(const Value& value) {
    Writer w(false);
    w.Tree(value);
    return w.Take();
}

}  // namespace host::json
