// Dates from and to text as oleaut32 converts them (VarDateFromStr,
// VarBstrFromDate). An OLE date counts days from 30 Dec 1899; the time is the
// fraction, taken away from a negative day count rather than added.
#include "platform/portable/LocaleData.h"

#include "base/Text.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace platform::portable {
namespace {

constexpr int kDateMin = -657434;   // 1 Jan 100
constexpr int kDateMax = 2958465;   // 31 Dec 9999
// The Julian day number of 30 Dec 1899: subtracting it from a Julian day gives the OLE day count,
// and MomentOf adds it back.
constexpr int kJulianOfDateZero = 2415019;

bool IsLeapYear(long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The year is the one written, before two-digit years are widened; oleaut32
// checks 29 February against it.
bool IsValidMonthDay(unsigned long day, unsigned long month, unsigned long year) {
    // Slot 0 is a filler so that the month number indexes directly. February stands at 28 here,
    // and the leap-year test below lets in the 29th.
    static const int kDays[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!day || !month || month > 12) return false;
    return day <= static_cast<unsigned long>(kDays[month]) ||
           (month == 2 && day == 29 && IsLeapYear(static_cast<long>(year)));
}

// Julian day numbers (Fliegel and Van Flandern).
long JulianFromDmy(long year, long month, long day) {
    // a is 1 for January and February and 0 otherwise. It moves those two months to the end of the
    // year before, so the leap day is the last day of the counted year: February gives a = 1 and m
    // = 11, March gives m = 0.
    const long a = (14 - month) / 12;
    const long y = year + 4800 - a;
    const long m = month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m counted from March, for example 31
    // for April (m = 1). For 30 Dec 1899 the sum is 2415019, the value of kJulianOfDateZero.
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The inverse of JulianFromDmy, with every division truncating. 2415019 gives n = 67 (the
// century), i = 99 (the year in it) and j = 10, hence day 30, month 12 and year 1899. The order of
// the steps matters, because l is reused for a different remainder after each one.
void DmyFromJulian(long julian, int& year, int& month, int& day) {
    long l = julian + 68569;
    const long n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    const long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const long j = 80 * l / 2447;
    day = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    month = static_cast<int>(j + 2 - 12 * l);
    year = static_cast<int>(100 * (n - 49) + i + l);
}

// The year in UTC, which is what system_clock counts. MakeDate uses it for a date written without
// a year.
int CurrentYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

// --- Parsing -------------------------------------------------------------

enum FieldFlag : unsigned { kTimeSep = 1, kDateSep = 2, kMonth = 4, kAm = 8, kPm = 16 };

// The numbers of a text in the order written, with no meaning given to them yet. A separator or
// designator is recorded on the field before it, so flags[i] tells what follows values[i].
// Unfilled slots stay zero, and SplitTime relies on that.
struct DateFields {
    int count = 0;
    unsigned parseFlags = 0;  // kAm / kPm seen anywhere
    unsigned flags[7] = {};
    unsigned long values[7] = {};
    unsigned ampm(int i) const { return flags[i] & (kAm | kPm); }
};

// Holds the numbers as written. Their ranges are checked in ParseDate, after the date has been
// settled.
struct Time {
    unsigned long hour = 0, minute = 0, second = 0;
};

// One bit an order, so that MakeDate can hold a set of candidates and cross off those that fail.
enum Order : unsigned { kMdy = 1, kYmd = 2, kYdm = 4, kDmy = 8, kMyd = 16 };

bool StartsWithIgnoreCase(const std::u16string& text, std::size_t at, const std::u16string& word) {
    // at must not be past the end, or the unsigned subtraction wraps. An empty word has to fail:
    // it would match with length 0, and Tokenize would then stay on the same character.
    if (word.empty() || text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (LowerLetter(text[at + k]) != LowerLetter(word[k])) return false;
    return true;
}

// A word of the locale at text[at]: a month (its number), a day name
// (ignored), or the morning and afternoon designators. The English ones are
// understood in every locale.
enum class Word { kNone, kMonth, kDay, kAm, kPm };

// The first match wins, so full names are tried before abbreviations: otherwise "June" would match
// as "Jun" and leave an "e" that Tokenize refuses. month is set only for a month and length only
// for a match. Nothing requires the word to end where the match does; letters left over are read
// as the next word.
Word MatchWord(const std::u16string& text, std::size_t at, const LocaleData& locale, unsigned long& month,
               std::size_t& length) {
    auto match = [&](const std::u16string& word) {
        if (!StartsWithIgnoreCase(text, at, word)) return false;
        length = word.size();
        return true;
    };
    for (int m = 0; m < 12; ++m)
        if (match(locale.months[m])) return month = m + 1, Word::kMonth;
    for (int m = 0; m < 12; ++m)
        if (match(locale.abbrevMonths[m])) return month = m + 1, Word::kMonth;
    for (const std::u16string& day : locale.days)
        if (match(day)) return Word::kDay;
    for (const std::u16string& day : locale.abbrevDays)
        if (match(day)) return Word::kDay;
    if (match(locale.am)) return Word::kAm;
    if (match(locale.pm)) return Word::kPm;
    if (match(u"AM")) return Word::kAm;
    if (match(u"PM")) return Word::kPm;
    return Word::kNone;
}

// Splits the text into up to six fields and notes what stands between them. Which field is an
// hour, day or year is left to SplitTime and MakeDate. On failure the fields may be partly filled.
bool Tokenize(const std::u16string& text, const LocaleData& locale, DateFields& fields) {
    // A locale whose dates read 1.2.2024 takes the point as date separator.
    const bool pointSeparatesDate = !locale.dateSeparator.empty() && locale.dateSeparator[0] == u'.';
    // Counts only the punctuation marks, at most two. Blanks, commas and month names also part the
    // fields of a date but are not counted.
    int dateSeparators = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Keeps every write within the seven slots. A seventh field at the very end of the text
        // gets past this test and is refused after the loop.
        if (fields.count > 6) return false;
        const char16_t c = text[i];
        const bool last = i + 1 == n;
        if (c >= u'0' && c <= u'9') {
            // Past 100000000 the value stops growing, so it cannot overflow even a 32-bit long:
            // the largest result is 1000000009. It stays far too large for the later range checks
            // to accept.
            unsigned long value = 0;
            for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
                value = value > 100000000ul ? value : value * 10 + (text[i] - u'0');
            // The inner loop stops one past the digits; stepping back makes up for the outer
            // loop's increment.
            --i;
            fields.values[fields.count++] = value;
        } else if (IsLetter(c)) {
            unsigned long month = 0;
            std::size_t length = 0;
            const Word word = MatchWord(text, i, locale, month, length);
            switch (word) {
            case Word::kMonth:
                fields.values[fields.count] = month;
                fields.flags[fields.count++] |= kMonth | kDateSep;
                break;
            // A day name adds no field and is not checked against the date, so "Monday 2/29/2024"
            // has the same three fields as the date alone.
            case Word::kDay:
                break;
            case Word::kAm:
            case Word::kPm: {
                // A designator must follow a field and may occur once. It is put on that field,
                // which later tells SplitTime where a lone hour stands.
                if (!fields.count || (fields.parseFlags & (kAm | kPm))) return false;
                const unsigned flag = word == Word::kAm ? kAm : kPm;
                fields.flags[fields.count - 1] |= flag;
                fields.parseFlags |= flag;
                break;
            }
            case Word::kNone: {
                // A lone a or p stands for the designators.
                const char16_t lower = LowerLetter(c);
                // The same conditions as for a full designator: "1:05p" is read, "p 1:05" is not.
                if ((lower != u'a' && lower != u'p') || !fields.count || (fields.parseFlags & (kAm | kPm)))
                    return false;
                const unsigned flag = lower == u'a' ? kAm : kPm;
                fields.flags[fields.count - 1] |= flag;
                fields.parseFlags |= flag;
                length = 1;
                break;
            }
            }
            // The loop adds the last step itself. MatchWord matches no empty word, so length is at
            // least 1 here.
            i += length - 1;
        } else if (c == u':' || (c == u'.' && !pointSeparatesDate)) {
            // A separator needs a field before it and at least one more character after it. The
            // point counts as a time separator here unless the locale's date separator begins with
            // one.
            if (!fields.count || last) return false;
            fields.flags[fields.count - 1] |= kTimeSep;
        } else if (c == u'-' || c == u'/' || c == u'.') {
            if (++dateSeparators > 2 || !fields.count || last) return false;
            fields.flags[fields.count - 1] |= kDateSep;
        } else if (c == u',' || IsBlank(c)) {
            if (c == u',' && last) return false;
        } else {
            return false;
        }
    }
    if (!fields.count || fields.count > 6) return false;
    // One number alone is too little to tell a date from a time; with a designator, as in "5 pm",
    // it is an hour.
    return fields.count > 1 || (fields.parseFlags & (kAm | kPm));
}

// Which fields are the time: every field joined to the next by a time
// separator is one, and the pattern of those says where the date fields start.
bool SplitTime(DateFields& f, Time& time, int& offset) {
    // Bit k is set when field k is followed by a time separator. "2/29/2024 1:05:00" has the
    // fields 2, 29, 2024, 1, 5, 0 with colons after fields 3 and 4, which gives 0x18.
    unsigned pattern = 0;
    for (int k = 0; k < 5; ++k)
        if (f.flags[k] & kTimeSep) pattern |= 1u << k;
    const bool anyAmPm = f.parseFlags & (kAm | kPm);
    // On success offset is the index of the first date field and f.count is cut down to the number
    // of date fields: none, two or three. MakeDate depends on both.
    offset = 0;
    switch (pattern) {
    case 0x1:  // TT, TTDD, TTDDD
        // A designator on a date field is refused here and in the other cases. Slots beyond the
        // last field hold zero flags, so testing them does no harm.
        if (f.count > 3 && (f.ampm(2) || f.ampm(3) || f.ampm(4))) return false;
        if (f.count != 2 && f.count != 4 && f.count != 5) return false;
        time = {f.values[0], f.values[1], 0};
        f.count -= 2;
        offset = 2;
        return true;
    case 0x3:  // TTT, TTTDD, TTTDDD
        if (f.count > 4 && (f.ampm(3) || f.ampm(4) || f.ampm(5))) return false;
        if (f.count != 3 && f.count != 5 && f.count != 6) return false;
        time = {f.values[0], f.values[1], f.values[2]};
        f.count -= 3;
        offset = 3;
        return true;
    case 0x4:  // DDTT
        if (f.count != 4 || f.ampm(0) || f.ampm(1)) return false;
        time = {f.values[2], f.values[3], 0};
        f.count -= 2;
        return true;
    case 0x0:  // T, DD, DDD, TDD, DDT, TDDD, DDDT: an hour only with a designator
        if (f.count == 1 && anyAmPm) {
            time.hour = f.values[0];
            f.count = 0;
            return true;
        }
        if (f.count > 4 || (f.count < 3 && anyAmPm)) return false;
        // With no time separator, the designator tells which end the hour is at: "5pm 2/29" has it
        // on field 0, "2/29 5pm" on field 2. On the middle field it fits neither form.
        if (f.count == 3) {
            if (f.ampm(0)) {
                time.hour = f.values[0];
                f.count = 2;
                offset = 1;
                return true;
            }
            if (f.ampm(2)) {
                time.hour = f.values[2];
                f.count = 2;
                return true;
            }
            if (anyAmPm) return false;
        } else if (f.count == 4) {
            f.count = 3;
            if (f.ampm(0)) {
                time.hour = f.values[0];
                offset = 1;
            } else if (f.ampm(3)) {
                time.hour = f.values[3];
            } else {
                return false;
            }
            return true;
        }
        // Two or three fields without a designator are a date alone and share the code for DDDTT.
        [[fallthrough]];
    case 0x8:  // DDDTT
        if ((f.count == 2 && anyAmPm) || (f.count == 5 && (f.ampm(0) || f.ampm(1) || f.ampm(2))) ||
            f.count == 4 || f.count == 6)
            return false;
        // With only two or three fields, slots 3 and 4 are still zero, so a date alone gets
        // midnight. Only the five-field form has an hour and minute there to take off the count.
        time = {f.values[3], f.values[4], 0};
        if (f.count == 5) f.count -= 2;
        return true;
    case 0xC:  // DDTTT
        if (f.count != 5 || f.ampm(0) || f.ampm(1)) return false;
        time = {f.values[2], f.values[3], f.values[4]};
        f.count -= 3;
        return true;
    case 0x18:  // DDDTTT
        if (f.ampm(0) || f.ampm(1) || f.ampm(2)) return false;
        time = {f.values[3], f.values[4], f.values[5]};
        f.count -= 3;
        return true;
    default:
        return false;
    }
}

// Day, month and year from the date fields: the locale's order first, then
// the orders compatible with it, then any order that gives a valid date. Two
// numbers are a day and month of this year, failing that a month and year.
bool MakeDate(const DateFields& f, int offset, int dateOrder, unsigned long& day, unsigned long& month,
              unsigned long& year) {
    // A time alone belongs to day 0, so DateValue returns just the fraction.
    if (f.count == 0) {
        day = 30, month = 12, year = 1899;
        return true;
    }
    if (f.count == 1) return false;
    unsigned long v1 = f.values[offset], v2 = f.values[offset + 1];
    unsigned long v3 = f.count == 2 ? static_cast<unsigned long>(CurrentYear()) : f.values[offset + 2];

    // The orders still possible. A month written as a name fixes its place: "Feb 29 2024" can only
    // be month first, while "29 Feb 2024" may start with the day or the year.
    unsigned orders;
    if (f.flags[offset] & kMonth)
        orders = kMdy;
    else if (f.flags[offset + 1] & kMonth)
        orders = kDmy | (f.count > 2 ? unsigned{kYmd} : 0u);
    else if (f.count > 2 && (f.flags[offset + 2] & kMonth))
        orders = kYdm;
    else
        orders = kMdy | kDmy | (f.count > 2 ? unsigned{kYmd | kYdm} : 0u);

    bool retried = f.count != 2;
    while (true) {
        // An order that fails is crossed off, and the third attempt tries whatever is left, so the
        // loop ends. For "13/02/2024" with dateOrder 0, month 13 fails first, year first then
        // fails on day 2024, and the last attempt finds 13 February.
        for (int attempt = 0; orders; ++attempt) {
            unsigned tries;
            if (attempt == 0)
                tries = orders & (dateOrder == 0 ? kMdy : dateOrder == 1 ? kDmy : kYmd);
            else if (attempt == 1)
                tries = orders & (dateOrder == 1 ? ~(kMdy | kYdm | kMyd) : ~(kDmy | kYdm));
            else
                tries = orders;
            if (!tries) continue;
            // Within one attempt the sequence of these tests decides between orders that would
            // both be valid.
            if (tries & kMdy) {
                if (IsValidMonthDay(v2, v1, v3)) return day = v2, month = v1, year = v3, true;
                orders &= ~kMdy;
            }
            if (tries & kYmd) {
                if (IsValidMonthDay(v3, v2, v1)) return day = v3, month = v2, year = v1, true;
                orders &= ~kYmd;
            }
            if (tries & kYdm) {
                if (IsValidMonthDay(v2, v3, v1)) return day = v2, month = v3, year = v1, true;
                orders &= ~kYdm;
            }
            if (tries & kDmy) {
                if (IsValidMonthDay(v1, v2, v3)) return day = v1, month = v2, year = v3, true;
                orders &= ~kDmy;
            }
            if (tries & kMyd) {
                if (IsValidMonthDay(v3, v1, v2)) return day = v3, month = v1, year = v2, true;
                orders &= ~kMyd;
            }
        }
        if (retried) return false;
        // Neither day and month: the first of the month, month and year either way round.
        retried = true;
        // "2/2024" comes here because 2024 is no day. With v3 as day 1, year-month fails on month
        // 2024 and month-year gives 1 February 2024. Three fields do not get a second round.
        v3 = 1;
        orders = kYmd | kMyd;
    }
}

}  // namespace

namespace {

// The OLE date of a valid day and time.
double DateValue(long year, long month, long day, unsigned long hour, unsigned long minute, unsigned long second) {
    const long days = JulianFromDmy(year, month, day) - kJulianOfDateZero;
    const double fraction = hour / 24.0;
    double value = static_cast<double>(days);
    // 29 Dec 1899 at 18:00 is day -1 and becomes -1.75, not -0.25. MomentOf undoes this by
    // rounding toward zero.
    if (days < 0) {
        value -= fraction;
        value -= minute / 1440.0;
        value -= second / 86400.0;
    } else {
        value += fraction;
        value += minute / 1440.0;
        value += second / 86400.0;
    }
    return value;
}

// The fields of a text read against one of the locale's own pictures.
struct PictureFields {
    long year = 0, month = 0, day = 0;
    unsigned long hour = 0, minute = 0, second = 0;
    bool date = false, time = false, twelveHour = false;
    int designator = 0;  // 1 morning, 2 afternoon
};

// Takes up to `most` digits and fails if there are fewer than `least`. at moves only on success,
// but value is overwritten either way.
bool ReadDigits(const std::u16string& text, std::size_t& at, std::size_t least, std::size_t most, long& value) {
    std::size_t k = 0;
    value = 0;
    while (k < most && at + k < text.size() && text[at + k] >= u'0' && text[at + k] <= u'9')
        value = value * 10 + (text[at + k++] - u'0');
    if (k < least) return false;
    at += k;
    return true;
}

// index counts from 1, so a month name gives the month number directly. It is left alone when
// nothing matches.
bool ReadName(const std::u16string& text, std::size_t& at, const std::u16string* names, int count, long& index) {
    // The longest name that matches: "June" before "Jun".
    std::size_t best = 0;
    for (int k = 0; k < count; ++k)
        if (names[k].size() > best && StartsWithIgnoreCase(text, at, names[k])) best = names[k].size(), index = k + 1;
    if (!best) return false;
    at += best;
    return true;
}

// The text from `at` against a GetDateFormat / GetTimeFormat picture, the
// way FormatPicture writes it.
bool ReadPicture(const std::u16string& picture, const std::u16string& text, std::size_t& at,
                 const LocaleData& locale, PictureFields& f) {
    // Walks the picture in the same runs as FormatPicture: "yyyy-MM-dd" has runs of 4, 1, 2, 1 and
    // 2. On failure at and f keep what was read so far, so the caller must start afresh for
    // another picture.
    for (std::size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        long value = 0;
        switch (c) {
        case u'd':
            // The run length is the least number of digits: "dd" needs two, "d" takes one or two.
            // A day name only has to be a name of the locale; its index is dropped.
            if (run <= 2) {
                if (!ReadDigits(text, at, run, 2, f.day)) return false;
            } else if (!ReadName(text, at, run == 3 ? locale.abbrevDays.data() : locale.days.data(), 7, value)) {
                return false;
            }
            f.date = true;
            break;
        case u'M':
            if (run <= 2 ? !ReadDigits(text, at, run, 2, f.month)
                         : !ReadName(text, at, run == 3 ? locale.abbrevMonths.data() : locale.months.data(), 12,
                                     f.month))
                return false;
            f.date = true;
            break;
        case u'y':
            // Two-digit years are widened, as the general reading does.
            if (run <= 2 || !ReadDigits(text, at, 3, 4, f.year)) return false;
            f.date = true;
            break;
        case u'h':
        case u'H':
        case u'm':
        case u's':
            if (!ReadDigits(text, at, run > 1 ? 2 : 1, 2, value)) return false;
            if (c == u'm') f.minute = static_cast<unsigned long>(value);
            else if (c == u's') f.second = static_cast<unsigned long>(value);
            else f.hour = static_cast<unsigned long>(value), f.twelveHour = c == u'h';
            f.time = true;
            break;
        case u't': {
            // A lone t stands for the first character of the designator, as FormatPicture writes
            // it. A and P differ, but designators that begin alike cannot be told apart and make
            // the reading fail.
            const std::u16string am = run == 1 ? locale.am.substr(0, 1) : locale.am;
            const std::u16string pm = run == 1 ? locale.pm.substr(0, 1) : locale.pm;
            const bool isAm = StartsWithIgnoreCase(text, at, am), isPm = StartsWithIgnoreCase(text, at, pm);
            if (isAm == isPm) return false;  // neither, or no telling them apart
            at += isAm ? am.size() : pm.size();
            f.designator = isAm ? 1 : 2;
            break;
        }
        case u'\'': {
            // The run counted above is replaced by the whole quoted span. Without a closing quote
            // the literal reaches to the end of the picture, and the new run ends the loop.
            std::size_t end = i + 1;
            while (end < picture.size() && picture[end] != u'\'') ++end;
            const std::u16string literal = picture.substr(i + 1, end - i - 1);
            if (text.compare(at, literal.size(), literal) != 0) return false;
            at += literal.size();
            run = end + 1 - i;
            break;
        }
        default:
            // Everything else must match exactly, case included, one character of text for each
            // one in the run.
            for (std::size_t k = 0; k < run; ++k, ++at)
                if (at >= text.size() || text[at] != c) return false;
            break;
        }
        i += run;
    }
    return true;
}

// The forms the locale's own DateToText writes (a date, a time, or both
// joined by a space), which oleaut32 does not read in every locale
// ("2024. 2. 29." or "오전" before the hour in Korean, "下午1:05:00" in
// Chinese): every text shown must read back.
bool ParseOwnForm(const std::u16string& text, const LocaleData& locale, double& date) {
    const std::u16string* pictures[] = {&locale.shortDate, &locale.timeFormat};
    // Form 0 is date and time, 1 the date, 2 the time. The fields and position are new for each
    // form, so a failed reading leaves nothing behind for the next.
    for (int form = 0; form < 3; ++form) {
        PictureFields f;
        std::size_t at = 0;
        bool read;
        if (form == 0)
            read = ReadPicture(locale.shortDate, text, at, locale, f) && at < text.size() && text[at++] == u' ' &&
                   ReadPicture(locale.timeFormat, text, at, locale, f);
        else
            read = ReadPicture(*pictures[form - 1], text, at, locale, f);
        // The whole text has to be used up; that is what keeps a date followed by a time from
        // passing as a date alone.
        if (!read || at != text.size()) continue;
        // A text that fits the picture but names no real date ends the search here, and ParseDate
        // goes on to the general reading.
        if (f.date && (f.year < 100 || f.year > 9999 ||
                       !IsValidMonthDay(static_cast<unsigned long>(f.day), static_cast<unsigned long>(f.month),
                                        static_cast<unsigned long>(f.year))))
            return false;
        if (!f.date) f.year = 1899, f.month = 12, f.day = 30;
        if (f.twelveHour) {
            // A 12-hour clock needs its designator to be unambiguous. The remainder turns 12 into
            // 0 first, so 12 in the morning is 0, 12 in the afternoon is 12 and 1 in the afternoon
            // is 13.
            if (f.hour < 1 || f.hour > 12 || !f.designator) return false;
            f.hour = f.hour % 12 + (f.designator == 2 ? 12 : 0);
        }
        if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
        date = DateValue(f.year, f.month, f.day, f.hour, f.minute, f.second);
        return true;
    }
    return false;
}

}  // namespace

// The locale's own form goes first because its picture fixes the order of day and month, where
// MakeDate has to try orders. date is written only on success.
bool ParseDate(const std::u16string& text, const LocaleData& locale, double& date) {
    if (ParseOwnForm(text, locale, date)) return true;
    DateFields fields;
    if (!Tokenize(text, locale, fields)) return false;
    Time time;
    int offset = 0;
    if (!SplitTime(fields, time, offset)) return false;
    unsigned long day = 0, month = 0, year = 0;
    if (!MakeDate(fields, offset, locale.dateOrder, day, month, year)) return false;

    // Checked before the designator is applied, so 13 with an afternoon designator passes and
    // stays 13. Below, 1 pm becomes 13, 12 am becomes 0 and 12 pm is left as it is.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return false;
    if (time.hour < 12 && (fields.parseFlags & kPm)) time.hour += 12;
    else if (time.hour == 12 && (fields.parseFlags & kAm)) time.hour = 0;
    // Two-digit years: 00-49 this century, 50-99 the last.
    if (year < 50) year += 2000;
    else if (year < 100) year += 1900;
    // Only the upper end needs a check: after the widening the year is at least 100.
    if (year > 9999) return false;
    date = DateValue(static_cast<long>(year), static_cast<long>(month), static_cast<long>(day), time.hour,
                     time.minute, time.second);
    return true;
}

// --- Formatting ----------------------------------------------------------

namespace {

// month and dayOfWeek index the locale's name lists in FormatPicture, so they must stay within 1
// to 12 and 0 to 6.
struct Moment {
    int year, month, day, dayOfWeek;  // dayOfWeek 0 Monday
    int hour, minute, second;
};

// The date and time of an OLE date, to the nearest second.
Moment MomentOf(double date) {
    // Rounds toward zero on both sides: -1.75 is day -1 with the fraction 0.75, which is 29 Dec
    // 1899 at 18:00. Taking the floor would give day -2.
    const double datePart = date < 0 ? std::ceil(date) : std::floor(date);
    double timePart = std::fabs(date - datePart) + 0.00000000001;  // int truncation rounds down
    // The small addition, under a microsecond, must not fill up the day: the hour would become 24,
    // and a carry into the next day is made only by the rounding below.
    if (timePart >= 1.0) timePart -= 0.00000000001;
    long julian = static_cast<long>(date) + kJulianOfDateZero;

    Moment m{};
    timePart *= 24.0;
    m.hour = static_cast<int>(timePart);
    timePart = (timePart - m.hour) * 60.0;
    m.minute = static_cast<int>(timePart);
    timePart = (timePart - m.minute) * 60.0;
    m.second = static_cast<int>(timePart);
    timePart -= m.second;
    // More than half a second rounds up and carries as far as needed: 23:59:59.7 becomes 0:00:00
    // of the next day. That is why the calendar date is worked out only afterwards.
    if (timePart > 0.5 && ++m.second == 60) {
        m.second = 0;
        if (++m.minute == 60) {
            m.minute = 0;
            if (++m.hour == 24) {
                m.hour = 0;
                ++julian;
            }
        }
    }
    DmyFromJulian(julian, m.year, m.month, m.day);
    // A Julian day divisible by 7 is a Monday; 2415019 leaves 5, a Saturday. The second remainder
    // keeps the index from being negative.
    m.dayOfWeek = static_cast<int>(((julian % 7) + 7) % 7);
    return m;
}

// width is a minimum: shorter numbers get leading zeros, longer ones are written in full.
void AppendNumber(std::u16string& out, int value, int width) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), u'0');
    // Unit for unit: append() from another character type makes a string first.
    for (const char* c = digits; c != end; ++c) out.push_back(static_cast<char16_t>(*c));
}

// GetDateFormat and GetTimeFormat pictures: runs of one letter are fields,
// quoted text is literal, everything else is copied; appended to `out`.
void FormatPicture(const std::u16string& picture, const Moment& m, const LocaleData& locale, std::u16string& out) {
    // A change to how a field is written here needs the same change in ReadPicture, or
    // ParseOwnForm no longer reads back what FormatDate writes.
    for (std::size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        switch (c) {
        case u'd':
            if (run == 1 || run == 2) AppendNumber(out, m.day, static_cast<int>(run));
            else out += run == 3 ? locale.abbrevDays[m.dayOfWeek] : locale.days[m.dayOfWeek];
            break;
        case u'M':
            if (run == 1 || run == 2) AppendNumber(out, m.month, static_cast<int>(run));
            else out += run == 3 ? locale.abbrevMonths[m.month - 1] : locale.months[m.month - 1];
            break;
        case u'y':
            // For 2005, "y" gives 5 and "yy" gives 05; three or more letters give the whole year.
            if (run <= 2) AppendNumber(out, m.year % 100, static_cast<int>(run));
            else AppendNumber(out, m.year, 1);
            break;
        // The 12-hour clock has no 0: hours 0 and 12 are both written 12, and 13 is written 1.
        case u'h': AppendNumber(out, m.hour % 12 == 0 ? 12 : m.hour % 12, run > 1 ? 2 : 1); break;
        case u'H': AppendNumber(out, m.hour, run > 1 ? 2 : 1); break;
        case u'm': AppendNumber(out, m.minute, run > 1 ? 2 : 1); break;
        case u's': AppendNumber(out, m.second, run > 1 ? 2 : 1); break;
        case u't': {
            const std::u16string& designator = m.hour < 12 ? locale.am : locale.pm;
            out += run == 1 ? designator.substr(0, 1) : designator;
            break;
        }
        case u'\'': {
            std::size_t end = i + 1;
            while (end < picture.size() && picture[end] != u'\'') ++end;
            out += picture.substr(i + 1, end - i - 1);
            // Steps over the literal and both quotes; with no closing quote it passes the end and
            // the loop stops.
            run = end + 1 - i;
            break;
        }
        default: out.append(run, c); break;
        }
        i += run;
    }
}

}  // namespace

bool FormatDate(double date, const LocaleData& locale, std::string& text) {
    // The bounds are a day wider and exclusive so that times on the first and last day pass, such
    // as -657434.75. Written as a negated range it also refuses NaN. text is left alone on
    // failure.
    if (!(date > kDateMin - 1.0 && date < kDateMax + 1.0)) return false;
    const Moment m = MomentOf(date);
    // For -0.25 this is minus zero, which compares equal to 0.0, so such a value still counts as a
    // time on day 0.
    const double whole = date < 0 ? std::ceil(date) : std::floor(date);
    // No date on day 0, no time at midnight.
    const bool timeOnly = whole == 0.0;
    // The tolerance absorbs rounding noise far below a second. Midnight on day 0 is not dateOnly,
    // so it is written as a time and the result does not come out empty.
    const bool dateOnly = !timeOnly && std::fabs(date - whole) < 1e-12;
    // One buffer for every date of the thread: a list of dates is
    // formatted without an allocation each.
    thread_local std::u16string out;
    out.clear();
    if (!timeOnly) FormatPicture(locale.shortDate, m, locale, out);
    if (!dateOnly) {
        // The single space ParseOwnForm expects between date and time.
        if (!out.empty()) out += u' ';
        FormatPicture(locale.timeFormat, m, locale, out);
    }
    // Plain ASCII is the same in UTF-8 and is copied unit by unit. The first unit from 0x80 up
    // ends the copying, and the conversion of the whole buffer replaces what was copied.
    text.resize(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] >= 0x80) {
            text = base::ToUtf8(out);
            break;
        }
        text[i] = static_cast<char>(out[i]);
    }
    return true;
}

}  // namespace platform::portable
