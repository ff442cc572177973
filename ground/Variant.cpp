#include "ground/Variant.h"

#include "base/Failure.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "base/Text.h"

#include <cmath>

namespace command {
namespace {

constexpr std::int32_t kInvalidUseOfNull = 94;


[[noreturn]] void Mismatch() { base::Raise(base::kTypeMismatch); }

}  // namespace

bool ToBool(const Variant& v) {
    switch (v.vt) {
        case vtEmpty: return false;
        case vtNull: base::Raise(kInvalidUseOfNull);
        case vtI2:
        case vtI4:
        case vtCy:
        // A currency needs no unscaling for a test against zero: 0.0001, held as i = 1, is already
        // true.
        case vtBool: return v.i != 0;
        case vtR4:
        case vtR8:
        case vtDate: return v.d != 0;
        case vtBstr: {
            // The English words are always understood, then any number.
            const std::string lower = base::ToLower(v.s);
            if (lower == "true" || lower == "#true#") return true;
            if (lower == "false" || lower == "#false#") return false;
            return platform::Locale().TextToDouble(v.s) != 0;
        }
        default: Mismatch();
    }
}

std::string ToText(const Variant& v) {
    switch (v.vt) {
        case vtEmpty: return {};
        case vtNull: base::Raise(kInvalidUseOfNull);
        case vtI2:
        case vtI4: return std::to_string(v.i);
        case vtR4: return platform::Locale().SingleToText(static_cast<float>(v.d));
        case vtR8: return platform::Locale().DoubleToText(v.d);
        case vtCy: return platform::Locale().CurrencyToText(v.i);
        case vtDate: return platform::Locale().DateToText(v.d);
        case vtBstr: return v.s;
        case vtBool: return v.i ? "True" : "False";
        default: Mismatch();
    }
}

double ToDouble(const Variant& v) {
    switch (v.vt) {
        case vtEmpty: return 0;
        case vtNull: base::Raise(kInvalidUseOfNull);
        case vtI2:
        case vtI4:
        case vtBool: return static_cast<double>(v.i);
        // Currency counts ten-thousandths, so i = 12500 gives 1.25.
        case vtCy: return static_cast<double>(v.i) / 10000.0;
        case vtR4:
        case vtR8:
        case vtDate: return v.d;
        case vtBstr: return platform::Locale().TextToDouble(v.s);
        default: Mismatch();
    }
}

std::int32_t ToLong(const Variant& v) {
    switch (v.vt) {
        case vtI2:
        case vtI4:
        case vtBool: return static_cast<std::int32_t>(v.i);
        default: return platform::RoundToInt32(ToDouble(v));
    }
}

}  // namespace command
