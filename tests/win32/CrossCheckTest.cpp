// The portable services against the Win32 ones they stand in for, under
// Wine: the calibrated locale table through both locales, and the portable
// PE reader against LoadStringW.
#include "base/Failure.h"
#include "base/Text.h"
#include "platform/portable/PeModules.h"
#include "platform/portable/PortableLocale.h"
#include "platform/win32/Win32Services.h"
#include "tests/unit/LocaleCases.h"
#include "tests/unit/LocaleSamples.h"
#include "tests/win32/Win32TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <utility>
#include <set>
#include <sstream>

namespace {

using locale_cases::kLocaleCases;
using locale_cases::LocaleCase;
using locale_cases::LocaleFunction;

// What one conversion answered: a failure number, or the value.
struct Answer {
    std::int32_t fails = 0;
    double number = 0;
    std::int64_t scaled = 0;
    std::string text;
    bool flag = false;  // IsNumeric / IsDate of a text
};

std::string Describe(const LocaleCase& c) {
    static const char* const names[] = {"TextToDouble",  "TextToCurrency", "TextToDate",   "DoubleToText",
                                        "SingleToText",  "CurrencyToText", "DateToText"};
    std::ostringstream out;
    out.precision(17);
    out << c.lcid << " " << names[static_cast<int>(c.function)] << "(";
    switch (c.function) {
    case LocaleFunction::kTextToDouble:
    case LocaleFunction::kTextToCurrency:
    case LocaleFunction::kTextToDate: out << '"' << c.text << '"'; break;
    case LocaleFunction::kCurrencyToText: out << c.scaled; break;
    default: out << c.number; break;
    }
    out << ")";
    return out.str();
}

Answer RunCase(platform::LocaleApi& locale, const LocaleCase& c) {
    Answer a;
    try {
        switch (c.function) {
        case LocaleFunction::kTextToDouble:
            a.flag = locale.IsNumeric(c.text);
            a.number = locale.TextToDouble(c.text);
            break;
        case LocaleFunction::kTextToCurrency: a.scaled = locale.TextToCurrency(c.text); break;
        case LocaleFunction::kTextToDate:
            a.flag = locale.IsDate(c.text);
            a.number = locale.TextToDate(c.text);
            break;
        case LocaleFunction::kDoubleToText: a.text = locale.DoubleToText(c.number); break;
        case LocaleFunction::kSingleToText: a.text = locale.SingleToText(static_cast<float>(c.number)); break;
        case LocaleFunction::kCurrencyToText: a.text = locale.CurrencyToText(c.scaled); break;
        case LocaleFunction::kDateToText: a.text = locale.DateToText(c.number); break;
        }
    } catch (const base::Failure& f) {
        a.fails = f.number;
    }
    return a;
}

void ExpectSame(const Answer& portable, const Answer& oleaut) {
    ASSERT_EQ(portable.fails, oleaut.fails) << "failure numbers (portable, oleaut32)";
    EXPECT_EQ(portable.flag, oleaut.flag) << "IsNumeric / IsDate";
    if (oleaut.fails) return;
    // Bit for bit, -0 included.
    EXPECT_EQ(portable.number, oleaut.number);
    EXPECT_EQ(std::signbit(portable.number), std::signbit(oleaut.number));
    EXPECT_EQ(portable.scaled, oleaut.scaled);
    EXPECT_EQ(portable.text, oleaut.text);
}

class LocaleTableCrossCheck : public ::testing::TestWithParam<std::uint32_t> {};

// Wine takes the user's locale from LC_ALL when the process starts and does
// not let a running process change it (NtSetDefaultLocale succeeds but
// GetUserDefaultLCID keeps its value), so each run checks the rows of its
// own locale: run this executable with LC_ALL=de_DE.UTF-8 for 1031, etc.
TEST_P(LocaleTableCrossCheck, PortableLocaleAnswersAsOleaut32) {
    const std::uint32_t lcid = GetParam();
    // A run started for one locale must reach it, or it would check nothing.
    if (const char* wanted = std::getenv("SYMPROPS_LOCALE_RUN"); wanted && std::strtoul(wanted, nullptr, 10) == lcid) {
        ASSERT_EQ(GetUserDefaultLCID(), lcid) << "LC_ALL did not give Wine this user locale";
    }
    if (GetUserDefaultLCID() != lcid)
        GTEST_SKIP() << "Wine's user locale is " << GetUserDefaultLCID() << ", not " << lcid
                     << "; it is fixed at process start (LC_ALL), so these rows need a run under that locale";
    platform::portable::PortableLocale portable(lcid);
    platform::win32::Win32Locale oleaut;
    int rows = 0;
    for (const LocaleCase& c : kLocaleCases) {
        if (c.lcid != lcid) continue;
        SCOPED_TRACE(Describe(c));
        ++rows;
        const Answer p = RunCase(portable, c);
        const Answer w = RunCase(oleaut, c);
        if (c.win32Fails != locale_cases::kAsRow) {
            // A form the portable rules show and read, which Wine refuses.
            EXPECT_EQ(w.fails, c.win32Fails) << "oleaut32 against the table";
            EXPECT_EQ(p.fails, c.fails) << "the portable rules against the table";
            if (!p.fails) {
                EXPECT_EQ(p.number, c.number);
            }
            continue;
        }
        ExpectSame(p, w);
        // And both are what the table recorded for Wine.
        EXPECT_EQ(w.fails, c.fails) << "oleaut32 against the table";
    }
    EXPECT_GT(rows, 0);
}

// A conversion's answer, or its failure number.
template <typename T, typename Call>
std::pair<std::int32_t, T> Try(Call call) {
    try {
        return {0, call()};
    } catch (const base::Failure& f) {
        return {f.number, T{}};
    }
}

// A seeded sample of every type over its range: each shown as oleaut32
// shows it, and the shown text read back as oleaut32 reads it, except the
// date forms the portable rules show and read where Wine refuses them.
TEST_P(LocaleTableCrossCheck, ShownValuesReadBackAsOleaut32ReadsThem) {
    const std::uint32_t lcid = GetParam();
    if (GetUserDefaultLCID() != lcid) GTEST_SKIP() << "Wine's user locale is " << GetUserDefaultLCID();
    platform::portable::PortableLocale portable(lcid);
    platform::win32::Win32Locale oleaut;
    std::mt19937_64 random(lcid);
    for (const double value : locale_samples::Doubles(random, 40)) {
        const std::string shown = portable.DoubleToText(value);
        ASSERT_EQ(shown, oleaut.DoubleToText(value)) << value;
        const auto p = Try<double>([&] { return portable.TextToDouble(shown); });
        const auto w = Try<double>([&] { return oleaut.TextToDouble(shown); });
        ASSERT_EQ(p, w) << shown;
        const float single = static_cast<float>(value);
        if (!std::isfinite(single)) continue;
        const std::string singleShown = portable.SingleToText(single);
        ASSERT_EQ(singleShown, oleaut.SingleToText(single)) << single;
        ASSERT_EQ(Try<double>([&] { return portable.TextToDouble(singleShown); }),
                  Try<double>([&] { return oleaut.TextToDouble(singleShown); }))
            << singleShown;
    }
    for (const std::int64_t value : locale_samples::Currencies(random, 40)) {
        const std::string shown = portable.CurrencyToText(value);
        ASSERT_EQ(shown, oleaut.CurrencyToText(value)) << value;
        ASSERT_EQ(oleaut.TextToCurrency(shown), value) << shown;
    }
    int refused = 0;
    for (const locale_samples::DateSample& date : locale_samples::Dates(random, 40)) {
        const std::string shown = portable.DateToText(date.value);
        ASSERT_EQ(shown, oleaut.DateToText(date.value)) << date.value;
        const auto p = Try<double>([&] { return portable.TextToDate(shown); });
        const auto w = Try<double>([&] { return oleaut.TextToDate(shown); });
        ASSERT_EQ(p.first, 0) << shown;
        if (w.first == base::kTypeMismatch) {
            ++refused;
            continue;
        }
        ASSERT_EQ(p, w) << shown;
    }
    if (refused) std::printf("Wine refuses %d of the dates shown in %u, which the portable rules read\n", refused, lcid);
}

std::vector<std::uint32_t> TableLcids() {
    std::set<std::uint32_t> lcids;
    for (const LocaleCase& c : kLocaleCases) lcids.insert(c.lcid);
    return {lcids.begin(), lcids.end()};
}

INSTANTIATE_TEST_SUITE_P(CrossCheckTest, LocaleTableCrossCheck, ::testing::ValuesIn(TableLcids()),
                         [](const auto& info) { return "Lcid" + std::to_string(info.param); });

// ------------------------------------------------------------ string tables
struct LibraryRange {
    const char* file;  // relative to the test executable's folder
    std::uint32_t first, last;
};

std::string LibraryPath(const char* file) {
    const std::string name = file;
    if (name.rfind("fixtures\\", 0) == 0) return test_paths::FixturesDir() + name.substr(8);
    return test_paths::BinDir() + "\\" + name;
}

TEST(CrossCheckTest, PeReaderReadsWhatLoadStringWReads) {
    const LibraryRange libraries[] = {
        {"tslGlyphwork_0409.dll", 0, 1300},
        {"tslGlyphwork_0411.dll", 0, 1300},
        {"fixtures\\long_string.dll", 0, 40},
        {"fixtures\\sparse_block.dll", 0, 80},
        {"fixtures\\languages.dll", 0, 20},
    };
    // The lengths a caller may give: the dialog's 500, a cut inside the
    // 600 characters, one (room for the terminator only) and 0 (read-only form).
    const int buffers[] = {500, 600, 601, 2, 1, 0};
    platform::portable::PeModules portable;
    portable.SetUserLanguage(static_cast<std::uint16_t>(LANGIDFROMLCID(GetUserDefaultLCID())));
    for (const LibraryRange& library : libraries) {
        const std::string path = LibraryPath(library.file);
        SCOPED_TRACE(path);
        // The system's own loader, on libraries we built (Win32Modules reads
        // with the portable reader too, so it is no witness here).
        const HMODULE w = LoadLibraryExW(platform::win32::Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        const platform::Handle p = portable.LoadAsData(path);
        ASSERT_NE(w, nullptr) << "LoadLibraryExW: " << GetLastError();
        ASSERT_NE(p, 0u);
        int found = 0;
        for (std::uint32_t id = library.first; id <= library.last; ++id) {
            for (int buffer : buffers) {
                std::u16string fromWin32, fromPortable;
                const int nw = platform::win32::SystemLoadString(w, id, fromWin32, buffer);
                const int np = portable.LoadString(p, id, fromPortable, buffer);
                ASSERT_EQ(np, nw) << "id " << id << ", buffer " << buffer;
                ASSERT_EQ(fromPortable, fromWin32) << "id " << id << ", buffer " << buffer;
                if (nw > 0 && buffer == 500) ++found;
            }
        }
        EXPECT_GT(found, 0);
        FreeLibrary(w);
        portable.Free(p);
    }
}

}  // namespace
