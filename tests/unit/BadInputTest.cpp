// Bad input, one case a row, through the symprops program itself: the
// documents, scripts, registry files, resource libraries and arguments a
// clumsy user or an attacker gives. Each row says the exit status and the
// message (on standard error, or in the log), and every row checks that the
// user's document is byte for byte what it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The document most rows start from: the test writes it as doc.sym before a row's setup runs, and
// a setup that needs other contents overwrites it.
const char* const kDocument = R"({
  "attributes": [{"name": "_GlueToTarget", "type": 11, "value": true},
                 {"name": "_CanMirror", "type": 11, "value": true}],
  "symbolDefinition": {"helpFile": "door.chm", "helpContext": 120}
}
)";

// Changes the document and ends with OK, so a save is attempted.
const char* const kChangingScript = "click chkLayerDisplay\nclick cmdOK\n";

// Reads in binary mode, so that the comparison of the document before and after a run is one of
// bytes. A file that cannot be opened gives an empty string, not an error.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement; the program started later sees all of it. An existing file is replaced, but a missing
// folder is not made, which is why setups create their folders first.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The paths a row works with, all under one folder. They are only names: the test writes the
// document, while the script, the registry file and the resources folder exist only if the row's
// setup makes them.
struct Work {
    fs::path dir;
    fs::path document() const { return dir / "doc.sym"; }
    fs::path script() const { return dir / "script"; }
    fs::path registry() const { return dir / "registry.json"; }
    fs::path resources() const { return dir / "resources"; }
};

// A copy of the English library with `change` applied to its bytes.
std::function<void(const Work&)> Library(std::function<void(std::string&)> change) {
    // The returned setup holds its own copy of `change`, because it runs inside the test, long
    // after this call has returned. It edits a copy in the row's resources folder, so the built
    // library that other rows read stays as it was.
    return [change](const Work& w) {
        fs::create_directories(w.resources());
        std::string bytes = Read(fs::path(SYMPROPS_BIN_DIR) / "tslGlyphwork_0409.dll");
        change(bytes);
        Write(w.resources() / "tslGlyphwork_0409.dll", bytes);
    };
}

// The offset of the resource section's data, found by its name in the
// section table.
std::size_t ResourceData(const std::string& bytes) {
    // A section header starts with the section's name and holds the file offset of its data in
    // bytes 20 to 23, so 24 bytes must be there to read. A result of 0 means that no such header
    // was found.
    const std::size_t at = bytes.find(".rsrc");
    if (at == std::string::npos || at + 24 > bytes.size()) return 0;
    std::uint32_t offset = 0;
    // The offset is stored low byte first, so the loop goes from the last byte to the first. The
    // bytes 00 A4 01 00 give 0, then 1, then 0x1A4, then 0x1A400. Without the cast to unsigned
    // char, a byte such as A4 could be negative where char is signed and would set all the higher
    // bits.
    for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<unsigned char>(bytes[at + 20 + i]);
    return offset;
}

// One row of the table. Both texts are looked for as parts of the output, not as the whole of it.
// An empty `message` is the stricter case: standard error must then be empty too. An empty
// `logHas` leaves standard output unchecked. The name becomes part of the folder's name and of the
// test's name, so it must be unique.
struct Case {
    const char* name;
    std::string args;  // after `run`; {doc}, {script}, {registry}, {dir}, {resources} are replaced
    std::function<void(const Work&)> setup;
    int status;
    std::string message;  // on standard error
    std::string logHas = {};  // on standard output: the log, or a batch's lines
};

// A file beside the document that a planted link points at: it must keep this.
constexpr const char* kVictim = "victim's own";

// Builds the table once, when the tests are registered. Nothing touches the disk here: each setup
// is a function that the test calls later with its own folder.
std::vector<Case> Cases() {
    // Makes a setup that only writes the script. The inner function keeps the text by value, since
    // the argument is gone by the time the setup runs.
    auto script = [](std::string text) { return [text](const Work& w) { Write(w.script(), text); }; };
    auto registry = [](std::string text) { return [text](const Work& w) { Write(w.registry(), text); }; };
    auto none = [](const Work&) {};
    std::vector<Case> cases = {
        // documents
        {"document-not-json", "{doc} --registry {registry}", [](const Work& w) { Write(w.document(), "{\"attributes\": [\n  {"); },
         2, "doc.sym:2:4: "},
        {"document-nested-deeply", "{doc} --registry {registry}",
         [](const Work& w) {
             // 200000 arrays inside each other, enough to exhaust the stack of a reader that calls
             // itself once a level. The expected path stops two levels in, so the value must be
             // refused near its top and not at its deepest point.
             Write(w.document(), "{\"attributes\": [{\"name\": \"Deep\", \"type\": 9, \"value\": " + std::string(200000, '[') +
                                     std::string(200000, ']') + "}]}");
         },
         2, "attributes[0].value[0][0]"},
        {"document-duplicate-member", "{doc} --registry {registry}",
         [](const Work& w) { Write(w.document(), R"({"attributes": [], "attributes": []})"); }, 2,
         "doc.sym: attributes: duplicate member"},
        {"document-wrong-value", "{doc} --registry {registry}",
         [](const Work& w) { Write(w.document(), R"({"attributes": [{"name": "W", "type": 3, "value": "12"}]})"); }, 2,
         "attributes[0].value: expected a whole number"},
        {"document-is-a-fifo", "{dir}/fifo.sym --registry {registry}",
         [](const Work& w) { ::mkfifo((w.dir / "fifo.sym").c_str(), 0600); }, 2, "fifo.sym: cannot be read (not a regular file)"},
        {"document-is-a-device", "/dev/zero --registry {registry}", none, 2, "/dev/zero: cannot be read (not a regular file)"},
        {"document-is-a-folder", "{resources} --registry {registry}", [](const Work& w) { fs::create_directories(w.resources()); },
         2, "resources: cannot be read (a folder)"},
        {"document-too-large", "{dir}/huge.sym --registry {registry}",
         [](const Work& w) {
             // The file must exist before it can be resized, so it is first written empty.
             Write(w.dir / "huge.sym", "");
             // 64 << 20 is 67108864 bytes, and the one byte more makes this the smallest file over
             // the limit that the message names.
             fs::resize_file(w.dir / "huge.sym", (std::uintmax_t{64} << 20) + 1);  // sparse: nothing is written
         },
         2, "huge.sym: cannot be read (larger than 64 MiB)"},
        // scripts
        {"script-unknown-action", "{doc} --script {script} --registry {registry}", script("tab 1\nfly away\n"), 2,
         "script:2: unknown action 'fly'"},
        {"script-unterminated-text", "{doc} --script {script} --registry {registry}", script("set txtAngle \"45\n"), 2,
         "script:1: unterminated text"},
        // Numbers that do not fit are refused, never wrapped to a small one.
        {"script-tab-beyond-range", "{doc} --script {script} --registry {registry}", script("tab 4294967297\n"), 2,
         "script:1: there is no tab 4294967297"},
        {"script-row-beyond-range", "{doc} --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.document(), R"({"attributes": [{"name": "Depth", "type": 3, "value": 5}], "symbolDefinition": {}})");
             Write(w.script(), "tab 2\nrow 1\nrow 4294967297\n");
         },
         2, "script:3: lvwCustomProps has no row 4294967297"},
        {"script-drag-beyond-range", "{doc} --script {script} --registry {registry}",
         [](const Work& w) {
             // The drag starts at a row that exists, so only its target can be refused. Cut to 32
             // bits, the target would be row 1 itself.
             Write(w.document(), R"({"attributes": [{"name": "Depth", "type": 3, "value": 5}], "symbolDefinition": {}})");
             Write(w.script(), "tab 2\ndrag 1 4294967297\n");
         },
         2, "script:2: lvwCustomProps has no row 4294967297"},
        {"script-cell-beyond-range", "{doc} --script {script} --registry {registry}",
         script("tab 3\ncell mfgSymParameters 0 4294967297\n"), 2, "script:2: 'mfgSymParameters' has no cell 0 4294967297"},
        {"script-entry-beyond-range", "{doc} --script {script} --registry {registry}",
         script("tab 2\nselect cboType #4294967296\n"), 2, "script:2: 'cboType' has no entry #4294967296"},
        {"script-function-key-beyond-range", "{doc} --script {script} --registry {registry}",
         script("key f4294967297\n"), 2, "script:1: unknown key 'f4294967297'"},
        {"script-unknown-escape", "{doc} --script {script} --registry {registry}", script("set txtAngle \"4\\5\"\n"), 2,
         "script:1: unknown escape \\5"},
        {"script-with-mark-and-cr-line-ends", "{doc} --script {script} --registry {registry}",
         script("\xEF\xBB\xBFtab 1\rdump\r\nclick cmdCancel\r"), 0, "", "{\"event\":\"dump\",\"line\":2,"},
        {"script-is-a-folder", "{doc} --script {resources} --registry {registry}",
         [](const Work& w) { fs::create_directories(w.resources()); }, 2, "resources: cannot be read (a folder)"},
        {"script-is-endless", "{doc} --script /dev/zero --registry {registry}", none, 2,
         "/dev/zero: cannot be read (not a regular file)"},
        // registry files and values
        {"registry-not-json", "{doc} --registry {registry}", registry("{\"HKEY_CURRENT_USER\": {"), 2,
         "registry.json: line 1, column 24: syntax error"},
        {"registry-number-value", "{doc} --registry {registry}", registry(R"({"HKEY_CURRENT_USER": {"K": {"Top": 12}}})"), 2,
         "a value must be a string"},
        {"registry-position-binary", "{doc} --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.script(), "click cmdCancel\n");
             // In a raw string the doubled backslashes stay doubled, and the JSON reader turns
             // each pair into one separator of the key's path. The two values are objects with a
             // type and bytes, not strings. The row expects the trouble in the log only: the
             // session still ends with status 0 and an empty standard error.
             Write(w.registry(), R"({"HKEY_CURRENT_USER": {"Software\\Tessaly\\Applications\\Planform.Application\\PrefSets\\SymbolBehaviors": {"Top": {"type": 3, "hex": "ffff"}, "Left": {"type": 4, "hex": "01"}}}})");
         },
         0, "", "\"procedure\":\"MRegistry::GetRegistryValueString()\""},
        {"registry-cannot-be-written", "{doc} --script {script} --registry {dir}/no-folder/registry.json",
         script("click cmdCancel\n"), 2, "registry file " /* then the path */},
        // resource libraries
        {"library-truncated", "{doc} --script {script} --registry {registry} --resources {resources}",
         [](const Work& w) {
             Write(w.script(), "click cmdCancel\n");
             // Library only returns a setup, so it is called at once with this row's folder. Half
             // of the file is kept, so its beginning is still that of a library while its end is
             // gone.
             Library([](std::string& b) { b.resize(b.size() / 2); })(w);
         },
         0, "", "Failed to Load tslGlyphwork_<>.dll Resource Lib"},
        {"library-garbage", "{doc} --script {script} --registry {registry} --resources {resources}",
         [](const Work& w) {
             Write(w.script(), "click cmdCancel\n");
             // Every byte is A5, so not even the "MZ" that begins a Windows library is there.
             Library([](std::string& b) { b.assign(4096, '\xA5'); })(w);
         },
         0, "", "Failed to Load tslGlyphwork_<>.dll Resource Lib"},
        {"library-damaged-resource-tree", "{doc} --script {script} --registry {registry} --resources {resources}",
         [](const Work& w) {
             // The script asks for a dump because the dump's entry in the log is this row's proof
             // that the session went on with the damaged library.
             Write(w.script(), "dump\nclick cmdCancel\n");
             Library([](std::string& b) {
                 const std::size_t at = ResourceData(b);
                 // Only the start of the resource data is overwritten and the headers stay whole,
                 // so the damage is met while the resource tree is walked. A 16-bit count of
                 // entries there now reads 65535, and offsets point far outside the file. The
                 // second condition keeps the loop inside the bytes when the section is shorter
                 // than 256.
                 for (std::size_t i = at; i < at + 256 && i < b.size(); ++i) b[i] = '\xFF';
             })(w);
         },
         0, "", "\"event\":\"dump\""},
        // arguments
        {"fail-at-beyond-range", "{doc} --fail-at 99999999999", none, 2, "--fail-at takes"},
        {"fail-at-trailing-junk", "{doc} --fail-at 3x", none, 2, "--fail-at takes"},
        {"fail-at-success-code", "{doc} --fail-at 3:00000001", none, 2, "is not a failure HRESULT"},
        {"fail-at-hresult-junk", "{doc} --fail-at 3:8000400G", none, 2, "--fail-at takes an HRESULT"},
        {"fail-at-empty-list-entry", "{doc} --fail-at 3,,4", none, 2, "--fail-at takes a comma-separated list"},
        {"fail-at-list-junk", "{doc} --fail-at 3:800706BE,4x", none, 2, "--fail-at takes N[:HRESULT]"},
        {"fail-at-list-member-without-dot", "{doc} --fail-at 3,Add#2", none, 2, "not \"Add\""},
        {"locale-negative", "{doc} --locale -1", none, 2, "--locale"},
        {"locale-beyond-32-bits", "{doc} --locale 4294967296", none, 2, "--locale takes a locale identifier"},
        {"locale-without-rules", "{doc} --locale 0x406", none, 2,
         "--locale 0x406 has no conversion rules here; the known locales are 1033, 2057, 1031"},
        {"document-missing-argument", "--registry {registry}", none, 2, "DOCUMENT is required"},
        {"no-document-needs-no-document-argument", "--no-document --registry {registry}", none, 0, "", "\"written\":false"},
        {"log-names-the-document", "{doc} --log {doc}", none, 2, "doc.sym is the document"},
        {"log-names-the-script", "{doc} --script {script} --log {script}", script("click cmdOK\n"), 2, "is the script"},
        {"log-names-the-document-through-a-link", "{doc} --log {dir}/link",
         [](const Work& w) { fs::create_symlink(w.document(), w.dir / "link"); }, 2, "is the document"},
        {"out-names-the-registry", "{doc} --registry {registry} --out {registry}", registry("{}"), 2, "is the registry file"},
        {"registry-names-the-script", "{doc} --script {script} --registry {script}", script("click cmdOK\n"), 2,
         "is the script"},
        {"log-is-a-device", "{doc} --script {script} --log /dev/full", script("dump\nclick cmdCancel\n"), 2,
         "/dev/full: cannot be written (not a regular file)"},
        {"log-is-a-fifo", "{doc} --script {script} --log {dir}/fifo.log",
         [](const Work& w) {
             // Opening a pipe to write waits for a reader, and none ever comes here, so the
             // program has to see what the file is before it opens it in the ordinary way.
             Write(w.script(), "click cmdCancel\n");
             ::mkfifo((w.dir / "fifo.log").c_str(), 0600);
         },
         2, "fifo.log: cannot be written (not a regular file)"},
        {"log-is-a-planted-link", "{doc} --script {script} --log {dir}/planted.log",
         [](const Work& w) {
             Write(w.script(), "click cmdCancel\n");
             // The victim exists already and the test reads it again after the run, so a write
             // through the link would show even if the right message were given.
             fs::create_symlink(w.dir / "victim", w.dir / "planted.log");
         },
         2, "planted.log: cannot be written (a link; an output is never written through one)"},
        {"out-is-a-planted-link", "{doc} --script {script} --registry {registry} --out {dir}/planted.sym",
         [](const Work& w) {
             // The save has to be attempted for the output path to matter, so the script makes a
             // change. The refusal then comes at the end of a session, and its log must say that
             // nothing was written.
             Write(w.script(), kChangingScript);
             fs::create_symlink(w.dir / "victim", w.dir / "planted.sym");
         },
         2, "planted.sym: cannot be written (a link; an output is never written through one)", "\"written\":false"},
        {"out-is-a-fifo", "{doc} --script {script} --registry {registry} --out {dir}/fifo.sym",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             ::mkfifo((w.dir / "fifo.sym").c_str(), 0600);
         },
         2, "fifo.sym: cannot be written (not a regular file)", "\"written\":false"},
        // outputs of a batch: its lines on standard output
        {"batch-out-folder-holds-a-planted-link", "{doc} {dir}/b.sym --script {script} --registry {registry} --out {dir}/saved",
         [](const Work& w) {
             // With two documents, --out names a folder and each result keeps its document's file
             // name. The refusal is expected among the batch's lines on standard output, so the
             // message for standard error is empty.
             Write(w.script(), kChangingScript);
             Write(w.dir / "b.sym", kDocument);
             // The folder is made beforehand so that the link can wait in it under the very name
             // that the first document's result will take.
             fs::create_directories(w.dir / "saved");
             fs::create_symlink(w.dir / "victim", w.dir / "saved" / "doc.sym");
         },
         2, "", "saved/doc.sym: cannot be written (a link; an output is never written through one)"},
        {"batch-out-folder-holds-a-fifo", "{doc} {dir}/b.sym --script {script} --registry {registry} --out {dir}/saved",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             Write(w.dir / "b.sym", kDocument);
             // The pipe takes the place of doc.sym only; nothing stands in the way of the result
             // for b.sym.
             fs::create_directories(w.dir / "saved");
             ::mkfifo((w.dir / "saved" / "doc.sym").c_str(), 0600);
         },
         2, "", "saved/doc.sym: cannot be written (not a regular file)"},
        {"batch-log-folder-holds-a-planted-link", "{doc} {dir}/b.sym --script {script} --registry {registry} --out {dir}/saved --log {dir}/logs",
         [](const Work& w) {
             // Here the log is what cannot be written. A document's log is named after it with
             // .log added, so doc.sym gives logs/doc.sym.log, and that is where the link is put.
             Write(w.script(), kChangingScript);
             Write(w.dir / "b.sym", kDocument);
             fs::create_directories(w.dir / "logs");
             fs::create_symlink(w.dir / "victim", w.dir / "logs" / "doc.sym.log");
         },
         2, "", "logs/doc.sym.log: cannot be written (a link; an output is never written through one)"},
        {"batch-log-folder-holds-a-fifo", "{doc} {dir}/b.sym --script {script} --registry {registry} --out {dir}/saved --log {dir}/logs",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             Write(w.dir / "b.sym", kDocument);
             // As with the link, only the first document's log is blocked.
             fs::create_directories(w.dir / "logs");
             ::mkfifo((w.dir / "logs" / "doc.sym.log").c_str(), 0600);
         },
         2, "", "logs/doc.sym.log: cannot be written (not a regular file)"},
        {"batch-log-in-the-folder-of-documents", "{dir}/in --script {script} --registry {registry} --out {dir}/in/sub --log {dir}/in",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             // The same folder is given as the source of documents and as the place for logs. The
             // output folder lies inside it, but the expected text has "/in:" with the colon, so
             // it is the log folder itself that must be refused.
             fs::create_directories(w.dir / "in");
             Write(w.dir / "in" / "a.sym", kDocument);
         },
         2, "/in: the folder is an input of the batch (its .sym files are the documents)"},
        // one file named twice in a batch, which the second session would undo
        {"batch-names-a-document-twice", "{doc} {dir}/./doc.sym --script {script} --registry {registry}", script(kChangingScript), 2,
         "doc.sym are one file: a batch names each document once"},
        {"batch-names-a-document-and-its-link", "{doc} {dir}/link.sym --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             // Two different names that lead to one file: comparing the arguments as texts would
             // not find it, following the link does.
             fs::create_symlink(w.document(), w.dir / "link.sym");
         },
         2, "link.sym are one file"},
        {"batch-names-a-document-and-its-hard-link", "{doc} {dir}/hard.sym --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             // A hard link has nothing to follow, as both names are equally the file's own.
             // Resolving the paths leaves them different, so only the identity of the file itself
             // shows that they are one.
             fs::create_hard_link(w.document(), w.dir / "hard.sym");
         },
         2, "hard.sym are one file"},
        {"document-with-a-hard-link", "{doc} --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             // The second name raises the file's link count to 2, the number in the message. Only
             // one document is named, so this is refused when it is saved and not when the
             // arguments are read.
             fs::create_hard_link(w.document(), w.dir / "hard.sym");
         },
         2, "doc.sym: cannot be written (the file has 2 names (hard links)", "\"written\":false"},
        {"document-number-overflow", "{doc} --registry {registry}",
         [](const Work& w) {
             // The digit 1 at the end of the raw string and the 100000 zeros after it make one
             // number of 100001 digits, the length the message gives, far above the largest double
             // of about 1.8E308. Column 51 is where that 1 stands, so changing the text before it
             // moves the expected column.
             Write(w.document(), R"({"attributes": [{"name": "N", "type": 5, "value": 1)" + std::string(100000, '0') + "}]}");
         },
         2, "doc.sym:1:51: a number too large to be stored ('1000000000000000000000000000000000000000... (100001 bytes)')"},
        {"out-not-a-regular-file", "{doc} --script {script} --registry {registry} --out /dev/null", script(kChangingScript), 2,
         "/dev/null: cannot be written (not a regular file)", "\"written\":false"},
        {"document-read-only", "{doc} --script {script} --registry {registry}",
         [](const Work& w) {
             Write(w.script(), kChangingScript);
             // The permissions are replaced, not added to, so no one keeps the right to write. The
             // folder is left as it was, and a file in a writable folder can still be replaced by
             // renaming another over it; the refusal must therefore come from the file's own mode.
             fs::permissions(w.document(), fs::perms::owner_read | fs::perms::group_read);
         },
         2, "doc.sym: cannot be written (the file is read-only)", "\"written\":false"},
    };
    return cases;
}

// Fills in the places of a row's arguments: "{doc} --log {dir}/link" becomes the full path of
// doc.sym, then --log and the full path of link. The paths go into a shell command without quotes,
// so the folder's name must hold no blanks or other characters the shell reads.
std::string Replaced(std::string text, const Work& w) {
    const std::pair<const char*, std::string> names[] = {
        {"{doc}", w.document().string()},   {"{script}", w.script().string()}, {"{registry}", w.registry().string()},
        {"{resources}", w.resources().string()}, {"{dir}", w.dir.string()},
    };
    // Each search starts again from the beginning until the name is gone, so a place used twice,
    // such as {script} given as both script and log, is filled both times. This ends only because
    // no path contains the place it stands for.
    for (const auto& [name, value] : names)
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, std::string(name).size(), value);
    return text;
}

// googletest finds this by the type of its argument, so it must stay in the same namespace as
// Case. Without it, a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BadInput : public testing::TestWithParam<Case> {};

// Runs one row from start to end: an own folder, the common files, the row's setup, the program,
// then the checks. All checks are EXPECTs, so one that fails does not stop the others or the
// removal of the folder at the end.
TEST_P(BadInput, IsToldAndLosesNothing) {
    const Case& c = GetParam();
    // The row's name and the process id keep apart rows and test programs that run at the same
    // time.
    Work w{fs::temp_directory_path() / ("symprops-bad-" + std::string(c.name) + "-" + std::to_string(::getpid()))};
    // Process ids are used again, so a run that was cut short may have left a folder of this name.
    fs::remove_all(w.dir);
    fs::create_directories(w.dir);
    Write(w.document(), kDocument);
    Write(w.dir / "victim", kVictim);
    // This comes after the document and the victim are written, since a setup may replace the
    // document, link to either of them or take away the right to write.
    c.setup(w);
    // Read after the setup, because many rows put other contents in the document; what the program
    // must keep is what it was given, not kDocument.
    const std::string before = Read(w.document());

    // timeout: a read that waits for a writer would hang here.
    const std::string command = "cd " + w.dir.string() + " && timeout 60 " + SYMPROPS_BIN_DIR "/symprops run " +
                                Replaced(c.args, w) + " >out 2>err";
    // The shell waits for the program, so both output files are complete when they are read below.
    // If the time limit passes, timeout ends with 124, which no row expects, so a hang fails the
    // status check.
    const int raw = std::system(command.c_str());
    // The result of system packs the exit status with other facts. A shell ended by a signal has
    // no exit status, and -1 matches no row.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string err = Read(w.dir / "err"), out = Read(w.dir / "out");

    EXPECT_EQ(status, c.status) << err;
    // An empty message is found at the start of any text, so this check says nothing for such
    // rows; the next one demands that nothing at all was written.
    EXPECT_NE(err.find(c.message), std::string::npos) << "standard error: " << err;
    if (c.message.empty()) {
        EXPECT_EQ(err, "");
    }
    if (!c.logHas.empty()) {
        EXPECT_NE(out.find(c.logHas), std::string::npos) << out;
    }
    // This holds for rows that succeed as well: none of them saves a change to the document.
    EXPECT_EQ(Read(w.document()), before) << "the document changed";
    EXPECT_EQ(Read(w.dir / "victim"), kVictim) << "written through a planted link";
    // A message never quotes a whole file, nor names the JSON library's exceptions.
    EXPECT_LT(err.size(), 2000u);
    EXPECT_EQ(err.find("json.exception"), std::string::npos) << err;
    // Gives back full rights to the folder before it and everything in it are removed.
    fs::permissions(w.dir, fs::perms::all);
    fs::remove_all(w.dir);
}

// googletest takes only letters, digits and underscores in the name of a case, so
// "script-unknown-action" becomes "script_unknown_action". Two rows whose names differ only in -
// and _ would clash.
INSTANTIATE_TEST_SUITE_P(BadInputs, BadInput, testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
});

}  // namespace
