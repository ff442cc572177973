/*
 * Turns the command line of the run subcommand into SessionOptions. CLI11 fills some options
 * directly, while the others land in local strings that are checked and copied over after the
 * parse. An empty result tells the caller to stop with the exit code in status: 0 after the help
 * text, 2 after a bad argument, with the text written to out. On success status is left untouched.
 */
#include "host/Arguments.h"

#include <CLI/CLI.hpp>

namespace host {

std::optional<SessionOptions> ParseRunArguments(const std::vector<std::string>& args, std::ostream& out, int& status) {
    CLI::App app{"Runs the command \"Define symbol properties\" on a symbol document."};
    app.require_subcommand(1);
    CLI::App* run = app.add_subcommand("run", "run one command session on DOCUMENT");

    SessionOptions options;
    // add_option binds these by reference and app.parse writes them, so they must live until the
    // parse is done.
    std::string log, failAt, script, out_, registry, resources, locale;
    run->add_option("DOCUMENT", options.documents, "the symbol documents (JSON), or folders of them")->required();
    run->add_option("--script", script, "a script of user actions");
    run->add_option("--log", log, "where the session log goes (standard output by default)");
    run->add_option("--out", out_, "write the changed document here instead of over DOCUMENT");
    run->add_option("--registry", registry, "the registry file (created when first written)");
    run->add_option("--resources", resources, "the folder the resource libraries are found in");
    run->add_option("--locale", locale, "the user's locale identifier (decimal, or hex with 0x)");
    run->add_option("--app-key", options.appKey, "the application's RegistryKeyName");
    run->add_option("--fail-at", failAt, "make host call N fail: N[:HRESULT in hex]");
    run->add_flag("--no-document", options.noDocument, "run with no active document");

    try {
        // This overload of parse takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        auto set = [](std::optional<std::string>& target, const std::string& value) {
            if (!value.empty()) target = value;
        };
        // required() makes the parse fail without a DOCUMENT, so front() has an element.
        options.document = options.documents.front();
        set(options.script, script);
        set(options.log, log);
        set(options.out, out_);
        set(options.registry, registry);
        set(options.resources, resources);
        if (!locale.empty()) {
            std::size_t used = 0;
            // Base 0 reads the prefix, so 1033 and 0x409 give the same locale; used exposes
            // trailing text, as in 1033x.
            options.locale = static_cast<std::uint32_t>(std::stoul(locale, &used, 0));
            if (used != locale.size()) throw std::invalid_argument("--locale takes a number");
        }
        if (!failAt.empty()) {
            const auto colon = failAt.find(':');
            std::size_t used = 0;
            // For 3:80004005 this is 3, and the part after the colon is read as hex. Without a
            // colon it is the whole text.
            const std::string count = failAt.substr(0, colon);
            options.failAt = std::stol(count, &used);
            if (used != count.size() || options.failAt < 1) throw std::invalid_argument("--fail-at takes N of 1 or more");
            if (colon != std::string::npos)
                options.failHresult = static_cast<std::int32_t>(std::stoul(failAt.substr(colon + 1), nullptr, 16));
        }
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so its handler must come first, or asking for help
        // would end with status 2.
        out << app.help();
        status = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        out << "bad argument: " << e.what() << '\n';
        status = 2;
        return std::nullopt;
    } catch (const std::exception& e) {
        out << "bad argument: " << e.what() << '\n';
        status = 2;
        return std::nullopt;
    }
    return options;
}

}  // namespace host
