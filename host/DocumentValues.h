// The text forms of the symbol document's currency and date values.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// "-12.5": an optional minus, digits, and at most four decimals after a
// point; held scaled by 10 000. False for any other text or an overflow.
bool ParseCurrency(const std::string& text, std::int64_t& scaled);
// The shortest such text: no trailing zeros, no point for a whole amount.
std::string CurrencyText(std::int64_t scaled);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", years 100 to 9999, as an OLE date:
// days since 1899-12-30, the time as the fraction.
bool ParseDate(const std::string& text, double& oleDate);
// The date form, with the time when it is not midnight (to the nearest second).
std::string DateText(double oleDate);

}  // namespace host
