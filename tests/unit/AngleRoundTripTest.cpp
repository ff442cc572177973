// The rotation step through a whole session: shown in degrees in the
// user's locale, then OK without a change. Whatever the locale and however
// many digits the value has, the stored value stays as it was.
#include "runner/Arguments.h"
#include "runner/Session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979;

// The stored _RotateStep after a session that only clicks OK.
double StoredAfterUnchangedOk(double radians, const std::string& lcid, const fs::path& work) {
    const fs::path document = work / "angle.sym";
    const fs::path script = work / "script";
    {
        nlohmann::json doc = {{"attributes", {{{"name", "_RotateStep"}, {"type", 5}, {"value", radians}}}},
                              {"symbolDefinition", nlohmann::json::object()}};
        std::ofstream(document) << doc.dump();
        std::ofstream(script) << "click cmdOK\n";
    }
    std::ostringstream err, log;
    int status = 0;
    const auto options = host::ParseRunArguments(
        {"run", document.string(), "--script", script.string(), "--registry", (work / "registry.json").string(),
         "--locale", lcid},
        err, status);
    EXPECT_TRUE(options) << err.str();
    if (!options) return 0;
    EXPECT_EQ(host::RunSession(*options, log, err), 0) << err.str();
    std::ifstream in(document);
    const nlohmann::json saved = nlohmann::json::parse(in);
    for (const auto& attribute : saved["attributes"])
        if (attribute["name"] == "_RotateStep") return attribute["value"].get<double>();
    ADD_FAILURE() << "no _RotateStep left: " << saved.dump();
    return 0;
}

TEST(AngleRoundTrip, AnUnchangedOkKeepsTheStoredAngleInEveryLocale) {
    const fs::path work = fs::temp_directory_path() / ("symprops-angle-" + std::to_string(::getpid()));
    const double angles[] = {1e-7, 0.5, 45 * (kPi / 180), 1e15};
    for (const char* lcid : {"1033", "1031"}) {
        for (const double radians : angles) {
            fs::remove_all(work);
            fs::create_directories(work);
            const double kept = StoredAfterUnchangedOk(radians, lcid, work);
            EXPECT_EQ(kept, radians) << std::setprecision(17) << "locale " << lcid << ": " << radians << " became " << kept;
        }
    }
    fs::remove_all(work);
}

}  // namespace
