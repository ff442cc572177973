// The symbol document's JSON: text parsed strictly into a tree, and text
// written in the one form every saved document has (indented by two, the
// members in the order written, numbers in their shortest form).
#pragma once

// Blanks are skipped sixteen at a time (every x86-64 processor has SSE2);
// the text is padded for the reads past its end.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::json {

// Memory from operator new, so that running short reaches the runner's
// new-handler and ends as std::bad_alloc, as everywhere else.
class NewAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size) { return size ? ::operator new(size) : nullptr; }
    void* Realloc(void* original, std::size_t originalSize, std::size_t size);
    static void Free(void* p) { ::operator delete(p); }
};

// The tree keeps its items in blocks freed whole: taking it apart needs no
// walk and allocates nothing, also while memory is short.
using Allocator = rapidjson::MemoryPoolAllocator<NewAllocator>;
using Value = rapidjson::GenericValue<rapidjson::UTF8<>, Allocator>;
using Tree = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator, NewAllocator>;

// Deeper than any document needs (a value of a type the dialog does not know
// keeps its JSON as it is), shallow enough for every recursive walk.
constexpr std::size_t kMaxDepth = 100;

struct ParseFailure {
    std::string message;
    std::optional<std::string> place;  // "line:column" of a syntax error
};

// Parses text into tree, refusing a member written twice, a value nested
// deeper than kMaxDepth and whatever is not JSON. The tree's strings live in
// buffer, which must outlive it. False with failure said otherwise.
bool Parse(const std::string& text, std::string& buffer, Tree& tree, ParseFailure& failure);

// Writes JSON text: indented by two (as a document is saved) or compact (a
// value kept as it was read).
class Writer {
public:
    // expected: about the size of the text, so that it grows seldom.
    explicit Writer(bool indented, std::size_t expected = 256);

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view name);
    // Bytes that are not UTF-8 are written as U+FFFD.
    void String(std::string_view text);
    void Integer(std::int64_t value);
    void Unsigned(std::uint64_t value);
    // Not finite: null.
    void Number(double value);
    void Bool(bool value) { Literal(value ? std::string_view("true") : std::string_view("false")); }
    void Null() { Literal("null"); }
    void Tree(const Value& value);

    // The text written; the writer is done.
    std::string Take();

private:
    // Room for n more bytes, which the caller fills.
    char* Room(std::size_t n) {
        if (used_ + n > text_.size()) Grow(n);
        char* at = text_.data() + used_;
        used_ += n;
        return at;
    }
    void Grow(std::size_t n);
    void Put(std::string_view bytes);
    void Literal(std::string_view word);
    void Before();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();
    void Quoted(std::string_view text);

    std::string text_;
    std::size_t used_ = 0;
    const bool indented_;
    std::vector<std::size_t> items_;  // of each open container
    bool afterKey_ = false;
};

// A value as compact text.
std::string Compact(const Value& value);

}  // namespace host::json
