// Scripts of user actions: one action a line, `#` starts a comment, texts
// with blanks in double quotes with \" and \\ escapes (the clipboard's
// text also \t, \n and \r, for the rows it holds; no others). A
// byte-order mark and LF, CR LF or CR line ends are all taken.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace session {

struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Action {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string text;  // the line as written, for the log
};

// Throws ScriptError "FILE:LINE: message" for an unknown action, a wrong
// number of words, an unterminated text or an unknown escape.
std::vector<Action> ParseScript(const std::string& text, const std::string& fileName);
// A script file: a regular file of at most kMaxScriptBytes.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
std::vector<Action> LoadScript(const std::string& path);

}  // namespace session
