/*
 * Turns a run command line into SessionOptions in two stages. CLI11 first collects the option
 * texts; then the helpers convert the locale and the list of failures, and the paths are compared
 * last, once they are all in place. The helpers report a refusal by throwing BadArgument, and
 * ParseRunArguments turns that into one printed line and a status, so a caller gets either
 * complete options or nothing.
 */
#include "runner/Arguments.h"

#include "base/Files.h"
#include "platform/portable/PortableLocale.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <stdexcept>

namespace host {
namespace {

// Caught by type in ParseRunArguments, where it becomes status 2; an exception of another kind,
// CLI11's parse errors aside, passes through to the caller.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Digits only, in the given base, at most max: no sign, no blanks, no junk
// after the number and no wrapping, which std::stoul would all allow.
std::uint64_t Unsigned(const std::string& text, int base, std::uint64_t max, const std::string& option, const char* what) {
    if (text.empty()) throw BadArgument(option + " takes " + what + ", not an empty text");
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0 || digit >= base) throw BadArgument(option + " takes " + what + ", not \"" + text + "\"");
        // Tests value * base + digit > max without computing it, so nothing can wrap. With max
        // 4294967295 and value 429496729 in base 10, a digit 5 gives (4294967290) / 10 = 429496729
        // and passes, while a digit 6 gives 429496728 and is refused. The subtraction needs max to
        // be at least the digit, which holds for both limits used here.
        if (value > (max - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            throw BadArgument(option + " takes " + what + ", not \"" + text + "\" (too large)");
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::uint32_t Locale(const std::string& text) {
    const char* what = "a locale identifier from 0 to 4294967295 (decimal, or hex with 0x)";
    // A bare "0x" is too short for this branch and goes on to the decimal one, which refuses it at
    // the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<std::uint32_t>(Unsigned(text.substr(2), 16, 0xFFFFFFFFu, "--locale", what));
    return static_cast<std::uint32_t>(Unsigned(text, 10, 0xFFFFFFFFu, "--locale", what));
}

// N[:HRESULT]: the call from 1 on, the HRESULT in hex (0x optional) with its
// failure bit set, since a success code would make the call succeed.
InjectedFailure OneFailure(const std::string& text) {
    InjectedFailure failure;
    const auto colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text. For
    // "AttributeSet.Add#3:0x80004005" the call is "AttributeSet.Add#3", which then splits into the
    // member "AttributeSet.Add" and K = 3.
    std::string call = text.substr(0, colon);
    // MEMBER[#K]: the K-th call of that member (the first without #K).
    if (!call.empty() && !(call[0] >= '0' && call[0] <= '9')) {
        const auto hash = call.find('#');
        failure.member = call.substr(0, hash);
        // Only the dot is checked, so a misspelt member that has one is accepted here.
        if (failure.member.find('.') == std::string::npos)
            throw BadArgument("--fail-at takes N or a member such as AttributeSet.Add, not \"" + failure.member + "\"");
        // From here on call holds only a number, so N and K share the range check below. A
        // trailing "#" leaves it empty, which Unsigned refuses.
        call = hash == std::string::npos ? "1" : call.substr(hash + 1);
    }
    failure.at = static_cast<long>(Unsigned(call, 10, 0x7FFFFFFF, "--fail-at",
                                            "N[:HRESULT] or MEMBER[#K][:HRESULT], with N and K from 1 to 2147483647"));
    if (failure.at < 1) throw BadArgument("--fail-at takes a call from 1 on, not 0");
    // The failure keeps the hresult that InjectedFailure starts with.
    if (colon == std::string::npos) return failure;
    std::string hex = text.substr(colon + 1);
    if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex = hex.substr(2);
    const auto hr = static_cast<std::uint32_t>(
        Unsigned(hex, 16, 0xFFFFFFFFu, "--fail-at", "an HRESULT of 8 hex digits after the colon"));
    // A value that is too short ends here as well: 80004 in hex leaves the top bit clear.
    if (!(hr & 0x80000000u))
        throw BadArgument("--fail-at: " + text.substr(colon + 1) + " is not a failure HRESULT (its top bit is clear)");
    failure.hresult = static_cast<std::int32_t>(hr);
    return failure;
}

// A comma-separated list of calls, each failing in turn.
void FailAt(const std::string& text, SessionOptions& options) {
    std::size_t from = 0;
    while (true) {
        // For "1,2," the last round starts at 4, the length of the text, where substr gives an
        // empty piece instead of throwing. So a trailing comma is refused like a doubled one or an
        // empty list.
        const auto comma = text.find(',', from);
        const std::string one = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (one.empty()) throw BadArgument("--fail-at takes a comma-separated list of calls, not \"" + text + "\"");
        options.failures.push_back(OneFailure(one));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

// An output that is one of the inputs would be cut before it is read (the
// log is opened first) or overwritten by something else.
void CheckPaths(const SessionOptions& o) {
    // In a batch --log and --out name folders, checked against every
    // document when the batch is laid out.
    std::error_code ec;
    const bool batch = o.documents.size() > 1 ||
                       (!o.document.empty() && std::filesystem::is_directory(
                                                   std::filesystem::path(std::u8string(o.document.begin(), o.document.end())), ec));
    // The path is held by reference because the loops below tell the options apart by address, not
    // by text. A copy would break those comparisons.
    struct Named {
        const char* what;
        const std::optional<std::string>& path;
    };
    // Kept in a local so that it has an address to compare and outlives both arrays.
    const std::optional<std::string> document =
        o.document.empty() ? std::nullopt : std::optional<std::string>(o.document);
    const Named inputs[] = {{"the document", document}, {"the script", o.script}, {"the registry file", o.registry}};
    const Named outputs[] = {{"--log", o.log}, {"--out", o.out}, {"--registry", o.registry}};
    for (const Named& output : outputs) {
        // In a batch only the registry is still compared here, as it remains a single file.
        if (!output.path || (batch && &output.path != &o.registry)) continue;
        for (const Named& input : inputs) {
            // The registry is both read and written, so it stands in both lists and must not be
            // compared with itself.
            if (!input.path || &input.path == &output.path) continue;
            if (std::string(output.what) == "--out" && &input.path == &document) continue;  // writing back is its purpose
            if (base::SameFile(*output.path, *input.path))
                throw BadArgument(std::string(output.what) + " " + *output.path + " is " + input.what +
                                  ": an output may not be one of the inputs");
        }
    }
    // The loops compare outputs with inputs only, so this pair needs its own test; --registry is
    // covered there by being an input too.
    if (!batch && o.log && o.out && base::SameFile(*o.log, *o.out))
        throw BadArgument("--log " + *o.log + " is the --out file: an output may not be written twice");
}

}  // namespace

// On success status is left as it was, so a caller must look at the returned optional first.
std::optional<SessionOptions> ParseRunArguments(const std::vector<std::string>& args, std::ostream& out, int& status) {
    CLI::App app{"Runs the command \"Define symbol properties\" on a symbol document."};
    // A path that begins with '/' is a path on Windows too, never an option.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    CLI::App* run = app.add_subcommand("run", "run one command session on DOCUMENT");

    SessionOptions options;
    // CLI11 keeps references to these and fills them during parse, so they must live until it has
    // run.
    std::string log, failAt, script, out_, registry, resources, locale;
    run->allow_windows_style_options(false);
    run->add_option("DOCUMENT", options.documents, "the symbol documents (JSON), or folders of them; not needed with --no-document");
    run->add_option("--script", script, "a script of user actions");
    run->add_option("--log", log, "where the session log goes (standard output by default)");
    run->add_option("--out", out_, "write the changed document here instead of over DOCUMENT");
    run->add_option("--registry", registry, "the registry file (created when first written)");
    run->add_option("--resources", resources, "the folder the resource libraries are found in");
    run->add_option("--locale", locale, "the user's locale identifier (decimal, or hex with 0x)");
    run->add_option("--app-key", options.appKey, "the application's RegistryKeyName");
    run->add_option("--fail-at", failAt,
                    "make host call N fail, or the K-th call of one member: N[:HRESULT] or MEMBER[#K][:HRESULT] (hex), "
                    "several separated by commas");
    run->add_flag("--no-document", options.noDocument, "run with no active document");
    run->add_flag("--dry-run", options.dryRun,
                  "write nothing (no document, no registry file): print each change the session would make, and log it");

    try {
        // This overload of parse takes its arguments from the back of the vector, so {"run",
        // "a.sym"} is passed as {"a.sym", "run"}.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        // An empty text leaves the option unset, as if it had not been given.
        auto set = [](std::optional<std::string>& target, const std::string& value) {
            if (!value.empty()) target = value;
        };
        if (!options.documents.empty()) options.document = options.documents.front();
        set(options.script, script);
        set(options.log, log);
        set(options.out, out_);
        set(options.registry, registry);
        set(options.resources, resources);
        // Asks whether the option was given, not whether its text is empty, so that an empty
        // --locale is refused rather than ignored; --fail-at does the same.
        if (run->count("--locale")) options.locale = Locale(locale);
#ifndef _WIN32
        // Natively the conversions are the portable rules; under Win32 the
        // system's own follow any locale.
        if (!platform::portable::IsKnownLocale(options.locale)) {
            std::string known;
            for (const std::uint32_t lcid : platform::portable::KnownLocales())
                known += (known.empty() ? "" : ", ") + std::to_string(lcid);
            throw BadArgument("--locale " + locale + " has no conversion rules here; the known locales are " + known);
        }
#endif
        if (run->count("--fail-at")) FailAt(failAt, options);
        if (options.document.empty() && !options.noDocument)
            throw BadArgument("DOCUMENT is required (or --no-document)");
        // Has to come after the assignments above, since it reads the final paths and the first
        // document.
        CheckPaths(options);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler must stay first, or a request for
        // help would end as a bad argument with status 2.
        out << app.help();
        status = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        out << "bad argument: " << e.what() << '\n';
        status = 2;
        return std::nullopt;
    } catch (const BadArgument& e) {
        out << "bad argument: " << e.what() << '\n';
        status = 2;
        return std::nullopt;
    }
    return options;
}

}  // namespace host
