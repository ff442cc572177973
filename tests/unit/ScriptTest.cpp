// Reading scripts: line ends and marks as editors write them, texts in
// double quotes and their escapes.
#include "session/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One entry per parsed action in each vector, at the same index, so a case can check line numbers
// and words side by side.
struct Lines {
    std::vector<int> numbers;
    std::vector<std::string> lastWords;
};

Lines Parse(const std::string& text) {
    Lines out;
    for (const session::Action& a : session::ParseScript(text, "s")) {
        out.numbers.push_back(a.line);
        // An action without arguments gives its verb, which keeps both vectors the same length.
        // The last word is taken because a carriage return left over from a line end would stick
        // to it.
        out.lastWords.push_back(a.args.empty() ? a.verb : a.args.back());
    }
    return out;
}

TEST(Script, AByteOrderMarkAndEveryKindOfLineEndAreTaken) {
    const struct {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        {"tab 1\ntab 2\n", {1, 2}},
        {"\xEF\xBB\xBFtab 1\ntab 2", {1, 2}},
        {"tab 1\r\ntab 2\r\n", {1, 2}},
        {"tab 1\rtab 2\r", {1, 2}},
        {"\xEF\xBB\xBF# note\r\rtab 1\r\ntab 2\n\ntab 3", {3, 4, 6}},
    };
    for (const auto& c : cases) {
        const Lines lines = Parse(c.text);
        EXPECT_EQ(lines.numbers, c.numbers) << c.text;
        for (const std::string& w : lines.lastWords) EXPECT_EQ(w.find('\r'), std::string::npos) << c.text;
    }
    // A mark anywhere but at the start is no blank.
    EXPECT_THROW(session::ParseScript("tab 1\n\xEF\xBB\xBFtab 2\n", "s"), session::ScriptError);
}

TEST(Script, TextsInDoubleQuotesTakeTwoEscapesAndRefuseOthers) {
    EXPECT_EQ(Parse(R"(set txtName "a \"b\" c\\d")").lastWords, std::vector<std::string>{R"(a "b" c\d)"});
    // The clipboard's text takes the tabs and line ends of rows too.
    EXPECT_EQ(Parse(R"(clipboard "a\tb\r\nc\\t")").lastWords, std::vector<std::string>{"a\tb\r\nc\\t"});
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"tab 1\r\rset txtName \"C:\\Temp\"", "s:3: unknown escape \\T in a text in double quotes"},
        {"set txtName \"tab\\\t\"", "s:1: unknown escape \\x09"},
        {"set txtName \"end\\", "s:1: a text in double quotes ends in a lone backslash"},
        {"set txtName \"open", "s:1: unterminated text"},
        {"set txtName \"a\\tb\"", "s:1: unknown escape \\t in a text in double quotes"},
        {"clipboard \"a\\xb\"", "s:1: unknown escape \\x in a text in double quotes"},
    };
    for (const auto& c : refused) {
        try {
            session::ParseScript(c.text, "s");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const session::ScriptError& e) {
            // rfind from position 0 matches at the start alone, so a message here may stop early
            // and leave the rest of the wording open.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
