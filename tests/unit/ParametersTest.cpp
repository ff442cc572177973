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
    explicit ParameterSession(long failAt = 0) {
        platform::Current() = {&registry_, &modules_, &locale_, nullptr, nullptr};
        host::DocumentData data = host::ParseDocument(kDocument, "parameters.sym");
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
