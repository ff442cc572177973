/*
 * Turns the text of a script into a list of checked actions. LoadScript reads the file and hands
 * its text to ParseScript, which cuts it into lines, has SplitWords break each line into words and
 * checks the verb and its argument count against the runner's table. The first error ends the
 * parse with a ScriptError, so a caller gets the whole list or nothing.
 */
#include "session/Script.h"

#include "base/Files.h"
#include "session/Gestures.h"

#include <cctype>
#include <cstdio>

namespace session {
namespace {

// A blank or comment line gives no words. A quote opens a text only where a word begins: ab"c d"
// is the two words ab"c and d", while "a"b is the two words a and b.
std::vector<std::string> SplitWords(const std::string& line, const std::string& where) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            // This test too is made only where a word begins, so a#b stays one word.
            ++i;
        } else if (c == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            break;  // a comment; "#3" is the index of a list entry
        } else if (c == '"') {
            // The verb is already in words when its arguments are read, so it can decide which
            // escapes they may use.
            const bool rowEscapes = !words.empty() && words[0] == "clipboard";
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\') {
                    if (i + 1 >= line.size()) throw ScriptError(where + ": a text in double quotes ends in a lone backslash");
                    // Unsigned, so that a byte such as 0xC3 is shown as \xC3 in the message below
                    // and not sign-extended to more digits than the buffer holds.
                    const auto next = static_cast<unsigned char>(line[i + 1]);
                    // The clipboard's text may hold the tabs and line ends of rows.
                    if (rowEscapes && (next == 't' || next == 'n' || next == 'r')) {
                        word += next == 't' ? '\t' : next == 'n' ? '\n' : '\r';
                        i += 2;
                        continue;
                    }
                    if (next != '"' && next != '\\') {
                        char shown[8];
                        std::snprintf(shown, sizeof shown, next > 0x20 && next < 0x7F ? "\\%c" : "\\x%02X", next);
                        throw ScriptError(where + ": unknown escape " + shown +
                                          (rowEscapes ? " in a text in double quotes (\\\", \\\\, \\t, \\n and \\r are the escapes)"
                                                      : " in a text in double quotes (\\\" and \\\\ are the escapes)"));
                    }
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) throw ScriptError(where + ": unterminated text in double quotes");
            // Pushed even when empty: "" counts as an argument.
            words.push_back(word);
        } else {
            std::string word;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
            words.push_back(word);
        }
    }
    return words;
}

}  // namespace

std::vector<Action> ParseScript(const std::string& text, const std::string& fileName) {
    std::vector<Action> actions;
    // A byte-order mark and CR-only or CR LF line ends, as editors write
    // them, are taken as documents are.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string line;
    // Blank and comment lines are counted as well, so the number matches the one an editor shows.
    for (int number = 1; at < text.size(); ++number) {
        const std::size_t lineEnd = text.find_first_of("\r\n", at);
        line.assign(text, at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
        at = lineEnd == std::string::npos ? text.size() : lineEnd + (text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
        const std::string where = fileName + ":" + std::to_string(number);
        std::vector<std::string> words = SplitWords(line, where);
        if (words.empty()) continue;
        // The runner's own table says which verbs there are and what they take.
        const GestureRunner::Verb* verb = GestureRunner::FindVerb(words[0]);
        if (!verb) throw ScriptError(where + ": unknown action '" + words[0] + "'");
        // The verb itself is not an argument.
        const std::size_t n = words.size() - 1;
        if (n < verb->minArgs || n > verb->maxArgs)
            throw ScriptError(where + ": '" + words[0] + "' takes " + std::to_string(verb->minArgs) +
                              (verb->maxArgs != verb->minArgs ? " or " + std::to_string(verb->maxArgs) : "") +
                              " argument(s), not " + std::to_string(n));
        Action action;
        action.line = number;
        action.verb = words[0];
        action.args.assign(words.begin() + 1, words.end());
        // Trailing blanks go, but a comment after the action stays in the logged text.
        const auto end = line.find_last_not_of(" \t\r");
        action.text = end == std::string::npos ? line : line.substr(0, end + 1);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::vector<Action> LoadScript(const std::string& path) {
    std::string text;
    try {
        text = base::ReadRegularFile(path, kMaxScriptBytes);
    } catch (const base::FileError& e) {
        // Callers then have one exception type to catch for a script that cannot be read or
        // parsed.
        throw ScriptError(e.what());
    }
    return ParseScript(text, path);
}

}  // namespace session
