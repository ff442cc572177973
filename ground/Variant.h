// A typed value as the host stores it: the OLE Automation variant types.
#pragma once

#include <cstdint>
#include <string>

namespace command {

enum VarType : int {
    vtEmpty = 0,
    vtNull = 1,
    vtI2 = 2,
    vtI4 = 3,
    vtR4 = 4,
    vtR8 = 5,
    vtCy = 6,
    vtDate = 7,
    vtBstr = 8,
    vtBool = 11,
};

struct Variant {
    int vt = vtEmpty;
    std::int64_t i = 0;  // vtI2, vtI4, vtCy (scaled by 10 000), vtBool (-1 or 0)
    double d = 0;        // vtR4, vtR8, vtDate
    std::string s;       // vtBstr; for any other type the stored form, kept opaque

    static Variant Empty() { return {}; }
    static Variant Null() { return {vtNull, 0, 0, {}}; }
    static Variant I2(std::int16_t v) { return {vtI2, v, 0, {}}; }
    static Variant I4(std::int32_t v) { return {vtI4, v, 0, {}}; }
    static Variant R4(float v) { return {vtR4, 0, v, {}}; }
    static Variant R8(double v) { return {vtR8, 0, v, {}}; }
    static Variant Cy(std::int64_t scaled) { return {vtCy, scaled, 0, {}}; }
    static Variant Date(double days) { return {vtDate, 0, days, {}}; }
    static Variant Str(std::string v) { return {vtBstr, 0, 0, std::move(v)}; }
    static Variant Bool(bool v) { return {vtBool, v ? -1 : 0, 0, {}}; }
    static Variant Other(int vt, std::string stored) { return {vt, 0, 0, std::move(stored)}; }

    bool operator==(const Variant&) const = default;
};

// The classic conversions (CBool, CStr, CDbl, CLng) in the user's locale.
// Each throws base::Failure (type mismatch, overflow, invalid use of Null).
bool ToBool(const Variant& v);
std::string ToText(const Variant& v);
double ToDouble(const Variant& v);
std::int32_t ToLong(const Variant& v);

}  // namespace command
