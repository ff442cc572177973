// The parameters tab where a scripted session cannot look: what Apply
// writes when nothing was edited, a rename whose old entry is gone, and
// that a failure while the grid is read never lets Apply write over what
// it could not read.
#include "command/DefSymbolBehavior.h"
#include "host/Document.h"
#include "platform/portable/FileRegistry.h"
#include "host/StandIn.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kDocument = R"({
  "attributes": [],
  "symbolDefinition": {"symbolParameters": [{"name": "Width", "target": "v1"}, {"name": "Left", "target": "d1"},
                                            {"name": "Height", "target": "d2"}, {"name": "Right", "target": "d1"}]},
  "dimensions": [{"id": "d1", "name": "Dim1", "constraint": true, "dimensionType": 1, "value": 1, "formula": ""},
                 {"id": "d2", "name": "Driven", "constraint": false, "dimensionType": 3, "value": 0.5, "formula": "Dim1"},
                 {"id": "d3", "name": "Dim3", "constraint": true, "dimensionType": 1, "value": 3, "formula": ""}],
  "variables": [{"id": "v1", "name": "x", "unitsType": 1, "value": 4, "formula": "Dim1*4"}]
})";

using Parameters = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One session on kDocument, started up and left open for the test to drive.
class ParameterSession {
public:
    explicit ParameterSession(long failAt = 0, const std::string& document = kDocument) {
        platform::Current() = {&registry_, &modules_, &locale_, nullptr, nullptr};
        host::DocumentData data = host::ParseDocument(document, "parameters.sym");
        data.fileName = "parameters.sym";
        if (failAt) counter.SetFailAt(failAt, base::kEFail);
        standIn_.emplace(std::move(data), counter, log_, host::StandInOptions{});
        command::SetHostFamily(&*standIn_);
        instance_.emplace();
        command::Ref<command::BasicCommand> basic = basic_ = standIn_->NewBasicCommand();
        instance_->Command_Initialize(basic);
        basic_->RaiseInitialize();
        // Start-up reports the screen and font services this test does not give.
        startupReports_ = standIn_->Reports();
    }
    ~ParameterSession() {
        basic_->RaiseTerminate();
        instance_.reset();
        command::SetHostFamily(nullptr);
        platform::Current() = {};
    }
    command::DefineSymBehavior& Dialog() { return *instance_->Dialog(); }
    command::ParameterPage& Page() { return Dialog().parameters; }
    Parameters Stored() const {
        Parameters stored;
        for (const auto& p : *standIn_->Document().symbolDefinition->symbolParameters) stored.emplace_back(p.name, p.target);
        return stored;
    }
    command::Ref<command::SymbolParameterCollection> Collection() {
        return standIn_->Application()->ActiveDocument()->GetSymbolDefinition()->SymbolParameters();
    }
    // Reports since start-up, with the log.
    int NewReports() const { return standIn_->Reports() - startupReports_; }
    std::string LogText() const { return logText_.str(); }
    host::CallCounter counter;

private:
    host::FileRegistry registry_;
    platform::portable::PeModules modules_;
    platform::portable::PortableLocale locale_{1033};
    std::ostringstream logText_;
    session::SessionLog log_{&logText_};
    std::optional<host::StandIn> standIn_;
    std::optional<command::DefSymbolBehavior> instance_;
    std::shared_ptr<host::StandInBasicCommand> basic_;
    int startupReports_ = 0;
};

const Parameters kStored = {{"Width", "v1"}, {"Left", "d1"}, {"Height", "d2"}, {"Right", "d1"}};

// The host calls of these Applies are guarded by `make bench`.
TEST(ParametersTab, AnApplyWithoutEditsLeavesTheParametersAsStored) {
    ParameterSession session;
    auto& page = session.Page();
    ASSERT_EQ(page.dimsAndVarsCount, 4);
    EXPECT_EQ(page.mfgSymParameters.TextMatrix(1, 4), "Left");
    EXPECT_EQ(page.mfgSymParameters.TextMatrix(2, 4), "Height");
    EXPECT_EQ(page.mfgSymParameters.TextMatrix(4, 4), "Width");
    for (int pass = 0; pass < 2; ++pass) {
        page.ApplySymbolParameters();
        EXPECT_EQ(session.Stored(), kStored) << "pass " << pass;
    }
    EXPECT_EQ(session.NewReports(), 0) << session.LogText();
}

TEST(ParametersTab, EditsAreWrittenOnceAndThenAgreeWithTheDocument) {
    ParameterSession session;
    auto& page = session.Page();
    page.mfgSymParameters.SetTextMatrix(1, 4, "Top");    // rename in place
    page.mfgSymParameters.SetTextMatrix(3, 4, "Depth");  // new binding, added at its row number
    page.mfgSymParameters.SetTextMatrix(4, 4, "");       // removal
    page.ApplySymbolParameters();
    const Parameters applied = {{"Top", "d1"}, {"Depth", "d3"}, {"Height", "d2"}, {"Right", "d1"}};
    EXPECT_EQ(session.Stored(), applied);
    page.ApplySymbolParameters();
    EXPECT_EQ(session.Stored(), applied);
}

// n variables, each bound to "P<row>" when `bound`, the entries stored from
// the last row to the first.
std::string VariablesDocument(int n, bool bound) {
    std::string variables, parameters;
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        variables += std::string(i > 1 ? "," : "") + R"({"id": "v)" + k + R"(", "name": "x)" + k +
                     R"(", "unitsType": 1, "value": 1, "formula": ""})";
        if (bound) {
            const std::string last = std::to_string(n + 1 - i);
            parameters += std::string(i > 1 ? "," : "") + R"({"name": "P)" + last + R"(", "target": "v)" + last + R"("})";
        }
    }
    return R"({"attributes": [], "symbolDefinition": {"symbolParameters": [)" + parameters + R"(]}, "variables": [)" +
           variables + "]}";
}

// An edit of every row reads each stored entry once, not once a row: the
// Apply's calls grow as the rows do, whatever order the entries are in.
TEST(ParametersTab, AnEditOfEveryRowCostsCallsInProportionToTheRows) {
    const struct {
        const char* edit;
        bool bound;
        std::function<std::string(int)> name;
    } edits[] = {
        {"named", false, [](int r) { return "N" + std::to_string(r); }},
        {"renamed", true, [](int r) { return "Q" + std::to_string(r); }},
        {"cleared", true, [](int) { return std::string(); }},
    };
    for (const auto& e : edits) {
        long calls[2] = {};
        for (int size : {1, 2}) {
            const int n = 100 * size;
            ParameterSession session(0, VariablesDocument(n, e.bound));
            auto& page = session.Page();
            for (int r = 1; r <= n; ++r) page.mfgSymParameters.SetTextMatrix(r, 4, e.name(r));
            const long before = session.counter.Count();
            page.ApplySymbolParameters();
            calls[size - 1] = session.counter.Count() - before;
            const Parameters stored = session.Stored();
            ASSERT_EQ(stored.size(), e.name(1).empty() ? 0u : static_cast<std::size_t>(n)) << e.edit;
            if (!stored.empty()) {
                EXPECT_EQ(stored.front().first, e.name(e.bound ? n : 1)) << e.edit;
            }
            EXPECT_EQ(session.NewReports(), 0) << e.edit << session.LogText();
        }
        EXPECT_LT(calls[1], 2.2 * calls[0]) << e.edit << ": " << calls[0] << " then " << calls[1];
    }
}

TEST(ParametersTab, ARenameWhoseOldEntryIsGoneBindsTheNewNameAsANewOne) {
    ParameterSession session;
    auto& page = session.Page();
    session.Collection()->Remove(2);  // "Left" goes behind the dialog's back
    page.mfgSymParameters.SetTextMatrix(1, 4, "Bottom");
    page.ApplySymbolParameters();
    EXPECT_EQ(session.Stored(), (Parameters{{"Bottom", "d1"}, {"Width", "v1"}, {"Height", "d2"}, {"Right", "d1"}}));
    ASSERT_TRUE(page.symDefParams[0]);
    EXPECT_EQ(page.symDefParams[0]->Name(), "Bottom");
    EXPECT_EQ(session.NewReports(), 0) << session.LogText();
}

TEST(ParametersTab, AFailureWhileReadingNeverLetsApplyRemoveWhatItCouldNotRead) {
    long startupCalls = 0;
    {
        ParameterSession clean;
        startupCalls = clean.counter.Count();
    }
    ASSERT_GT(startupCalls, 20);
    for (long n = 1; n <= startupCalls; ++n) {
        ParameterSession session(n);
        ASSERT_GE(session.counter.Count(), n);  // the failure came during start-up
        session.Page().ApplySymbolParameters();
        EXPECT_EQ(session.Stored(), kStored) << "host call " << n << " failed";
    }
}

}  // namespace
