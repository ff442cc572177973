/*
 * Converts numbers, currency amounts and dates to and from text by the rules of one locale out of
 * a built-in table. The table holds plain narrow strings; on first use it is turned into UTF-16
 * records that the whole process shares, and a PortableLocale keeps a reference to the record its
 * LCID selects. Text coming in is widened into a buffer owned by the object and handed to the
 * parse functions, whose failures become either false or a raised error. Values going out pass to
 * the format functions with the same record. Because parsing reuses that one buffer, calls on the
 * same object must not overlap.
 */
#include "platform/portable/PortableLocale.h"

#include "base/Failure.h"
#include "base/Text.h"
#include "platform/portable/LocaleData.h"

#include <vector>

namespace platform::portable {
namespace {

// The locale data as Wine 8 reports it through GetLocaleInfo, so that these
// answers equal oleaut32's under Wine. The currency separators equal the
// number separators in every locale here, so they are not kept apart.
struct RawLocale {
    // The lookup key. Lookups stop at the first match, so a second row with the same LCID would
    // never be found by FindLocale.
    std::uint32_t lcid;
    // ParseNumber compares only the first UTF-16 unit of the decimal and thousand separators, so a
    // longer separator would not be matched whole.
    const char* decimal;
    // Where this is a no-break space, as in fr-FR, ParseNumber also accepts an ordinary space
    // between digits.
    const char* thousand;
    // Matched as a whole string when a number is read, so symbols of several characters such as
    // "R$" work.
    const char* currency;
    const char* shortDate;
    // Where "tt" appears it marks the place of the am or pm text. Rows with a 24-hour format carry
    // those two texts as well.
    const char* timeFormat;
    // The text between the first two fields of shortDate, which may be longer than one character:
    // ". " for "d. M. yyyy".
    const char* dateSeparator;
    // The order of the fields in shortDate: 0 is month, day, year; 1 is day, month, year; 2 is
    // year, month, day. It has to agree with shortDate when a row is changed.
    int dateOrder;
    const char* am;
    const char* pm;
    // January is at index 0. A row with fewer than 12 names still compiles and leaves null
    // pointers at the end, which Convert would pass on.
    std::array<const char*, 12> months;
    std::array<const char*, 12> abbrevMonths;
    // Monday is at index 0, not Sunday; abbrevDays follows the same order.
    std::array<const char*, 7> days;
    std::array<const char*, 7> abbrevDays;
};

// The en-US row must stay first, since FindLocale falls back to the first record. A new row is
// picked up by KnownLocales, IsKnownLocale and FindLocale without further changes.
const RawLocale kLocales[] = {
    // en-US
    {1033, ".", ",", "$", "M/d/yyyy", "h:mm:ss tt", "/", 0, "AM", "PM",
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
    // en-GB
    {2057, ".", ",", "£", "dd/MM/yyyy", "HH:mm:ss", "/", 1, "am", "pm",
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"},
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
    // de-DE
    {1031, ",", ".", "€", "d.M.yyyy", "HH:mm:ss", ".", 1, "AM", "PM",
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"},
     {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
     {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."}},
    // fr-FR
    {1036, ",", "\u00A0", "€", "dd/MM/yyyy", "HH:mm:ss", "/", 1, "AM", "PM",
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre"},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
     {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."}},
    // ja-JP
    {1041, ".", ",", "￥", "yyyy/M/d", "H:mm:ss", "/", 2, "午前", "午後",
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"},
     {"月", "火", "水", "木", "金", "土", "日"}},
    // zh-TW
    {1028, ".", ",", "$", "yyyy/M/d", "tth:mm:ss", "/", 2, "上午", "下午",
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
     {"週一", "週二", "週三", "週四", "週五", "週六", "週日"}},
    // ko-KR
    {1042, ".", ",", "₩", "yyyy. M. d.", "tt h:mm:ss", ". ", 2, "AM", "PM",
     {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
     {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
     {"월요일", "화요일", "수요일", "목요일", "금요일", "토요일", "일요일"},
     {"월", "화", "수", "목", "금", "토", "일"}},
    // zh-CN
    {2052, ".", ",", "¥", "yyyy/M/d", "HH:mm:ss", "/", 2, "上午", "下午",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
     {"周一", "周二", "周三", "周四", "周五", "周六", "周日"}},
    // zh-HK
    {3076, ".", ",", "$", "d/M/yyyy", "tth:mm:ss", "/", 1, "上午", "下午",
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
     {"週一", "週二", "週三", "週四", "週五", "週六", "週日"}},
    // zh-SG
    {4100, ".", ",", "$", "yyyy年M月d日", "tth:mm:ss", "年", 2, "上午", "下午",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
     {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
     {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
     {"周一", "周二", "周三", "周四", "周五", "周六", "周日"}},    // ru-RU
    {1049, ",", "\u00A0", "₽", "dd.MM.yyyy", "HH:mm:ss", ".", 1, "AM", "PM",
     {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"},
     {"янв.", "февр.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."},
     {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"},
     {"пн", "вт", "ср", "чт", "пт", "сб", "вс"}},
    // it-IT
    {1040, ",", ".", "€", "d/M/yyyy", "HH:mm:ss", "/", 1, "AM", "PM",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre", "novembre", "dicembre"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"},
     {"lun", "mar", "mer", "gio", "ven", "sab", "dom"}},
    // es-ES
    {3082, ",", ".", "€", "d/M/yyyy", "H:mm:ss", "/", 1, "a. m.", "p. m.",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
     {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"}},
    // nl-NL
    {1043, ",", ".", "€", "d-M-yyyy", "HH:mm:ss", "-", 1, "a.m.", "p.m.",
     {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober", "november", "december"},
     {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"},
     {"ma", "di", "wo", "do", "vr", "za", "zo"}},
    // pl-PL
    {1045, ",", "\u00A0", "zł", "d.MM.yyyy", "HH:mm:ss", ".", 1, "AM", "PM",
     {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec", "sierpień", "wrzesień", "październik", "listopad", "grudzień"},
     {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"},
     {"poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela"},
     {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."}},
    // pt-BR
    {1046, ",", ".", "R$", "dd/MM/yyyy", "HH:mm:ss", "/", 1, "AM", "PM",
     {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"},
     {"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.", "out.", "nov.", "dez."},
     {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado", "domingo"},
     {"seg.", "ter.", "qua.", "qui.", "sex.", "sáb.", "dom."}},
    // sv-SE
    {1053, ",", "\u00A0", "kr", "yyyy-MM-dd", "HH:mm:ss", "-", 2, "fm", "em",
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober", "november", "december"},
     {"jan.", "feb.", "mars", "apr.", "maj", "juni", "juli", "aug.", "sep.", "okt.", "nov.", "dec."},
     {"måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag", "söndag"},
     {"mån", "tis", "ons", "tors", "fre", "lör", "sön"}},
    // tr-TR
    {1055, ",", ".", "₺", "dd.MM.yyyy", "HH:mm:ss", ".", 1, "ÖÖ", "ÖS",
     {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"},
     {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"},
     {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"},
     {"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"}},
    // cs-CZ
    {1029, ",", "\u00A0", "Kč", "d. M. yyyy", "H:mm:ss", ". ", 1, "dop.", "odp.",
     {"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září", "říjen", "listopad", "prosinec"},
     {"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"},
     {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"},
     {"po", "út", "st", "čt", "pá", "so", "ne"}},
};

// N comes from the argument, so one template serves both the 12 months and the 7 days, and each
// name keeps its index.
template <std::size_t N>
std::array<std::u16string, N> Convert(const std::array<const char*, N>& texts) {
    std::array<std::u16string, N> result;
    for (std::size_t i = 0; i < N; ++i) result[i] = base::ToUtf16(texts[i]);
    return result;
}

// The records are built once, on the first call, and never changed afterwards. References to them
// therefore stay valid, which PortableLocale relies on for data_.
const std::vector<LocaleData>& Locales() {
    static const std::vector<LocaleData> locales = [] {
        std::vector<LocaleData> result;
        for (const RawLocale& raw : kLocales) {
            // The values are matched to the fields of LocaleData by position. Neighbours such as
            // decimal and thousand have the same type, so swapping them would compile and silently
            // change how numbers are read.
            result.push_back({raw.lcid, base::ToUtf16(raw.decimal), base::ToUtf16(raw.thousand), base::ToUtf16(raw.currency),
                              base::ToUtf16(raw.shortDate), base::ToUtf16(raw.timeFormat), base::ToUtf16(raw.dateSeparator),
                              raw.dateOrder, base::ToUtf16(raw.am), base::ToUtf16(raw.pm), Convert(raw.months),
                              Convert(raw.abbrevMonths), Convert(raw.days), Convert(raw.abbrevDays)});
        }
        return result;
    }();
    return locales;
}

}  // namespace

// Lists the LCIDs in table order, taken from the raw rows so that no text is converted for it.
const std::vector<std::uint32_t>& KnownLocales() {
    static const std::vector<std::uint32_t> lcids = [] {
        std::vector<std::uint32_t> result;
        for (const RawLocale& raw : kLocales) result.push_back(raw.lcid);
        return result;
    }();
    return lcids;
}

// The way to tell a real match from the fallback, because FindLocale gives no sign that it fell
// back.
bool IsKnownLocale(std::uint32_t lcid) {
    for (const RawLocale& raw : kLocales)
        if (raw.lcid == lcid) return true;
    return false;
}

// Returns a reference into the shared records, not a copy. A linear search is enough for a table
// this short.
const LocaleData& FindLocale(std::uint32_t lcid) {
    for (const LocaleData& locale : Locales())
        if (locale.lcid == lcid) return locale;
    return Locales().front();
}

// The characters the C runtime's iswspace accepts (Unicode White_Space).
bool IsBlank(char16_t c) {
    // The no-break space 0xA0 counts as blank, so ParseNumber skips one before a number even in
    // fr-FR, where it is also the group separator; an ordinary separator in that place is a type
    // mismatch.
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Letters of the scripts the locale table uses: Latin, Greek, Cyrillic, kana,
// CJK ideographs, Hangul and the full-width Latin forms.
bool IsLetter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented Latin
    // letters.
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
    // Digits fall outside these ranges, full-width ones too, so in "1月" only the second character
    // is a letter.
    return (c >= 0x370 && c <= 0x52F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF21 && c <= 0xFF3A) ||
           (c >= 0xFF41 && c <= 0xFF5A);
}

// Lowers one UTF-16 unit by fixed offsets, independent of the C runtime's locale. Anything outside
// the ranges below comes back unchanged.
char16_t LowerLetter(char16_t c) {
    // ASCII and Latin-1 capitals lie 0x20 below their small letters: É, 0xC9, becomes 0xE9. The
    // multiplication sign 0xD7 is left alone.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    // Here capitals and small letters mostly alternate, so lowering means adding 1. 0x130 and
    // 0x138 have even codes and would be turned into their neighbours if they were not excluded.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        // In these two runs the capital has the odd code, elsewhere the even one: Š, 0x160,
        // becomes 0x161, and Ž, 0x17D, becomes 0x17E.
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    }
    // Greek capitals; 0x3A2 is an unassigned gap in the block.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // The Cyrillic letters before А use a different offset: Ё, 0x401, becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

// An unknown LCID is still kept in lcid_ and reported by UserDefaultLcid, while data_ refers to
// the en-US record.
PortableLocale::PortableLocale(std::uint32_t lcid) : lcid_(lcid), data_(FindLocale(lcid)) {}

std::uint32_t PortableLocale::UserDefaultLcid() { return lcid_; }

// The text in UTF-16, in a buffer kept for it: reading a number or a date
// then allocates nothing.
const std::u16string& PortableLocale::Wide(const std::string& text) {
    // Unit for unit, not assign(): from another character type that makes
    // a string of its own first.
    wide_.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte of a non-ASCII character would be negative and pass the
        // test below as ASCII; unsigned char prevents that.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The first non-ASCII byte drops the units copied so far and converts the whole text
        // again, as from here on bytes and UTF-16 units no longer match one to one.
        if (c >= 0x80) return wide_ = base::ToUtf16(text);
        wide_[i] = c;
    }
    // The result is the member itself, valid only until the next call of Wide on this object.
    return wide_;
}

// True exactly when TextToDouble would return a value. A number out of range, such as "1e400", is
// therefore not numeric, and neither is empty text.
bool PortableLocale::IsNumeric(const std::string& text) {
    double value = 0;
    return ParseDouble(Wide(text), data_, value) == Parsed::kOk;
}

// The locale decides the meaning: "1.5" is 1.5 in en-US but 15 in de-DE, where the point is a
// group separator and is skipped.
double PortableLocale::TextToDouble(const std::string& text) {
    double value = 0;
    switch (ParseDouble(Wide(text), data_, value)) {
    case Parsed::kOk: return value;
    case Parsed::kOverflow: base::Raise(base::kOverflow);
    case Parsed::kTypeMismatch: break;
    }
    // Raise is relied on not to return, since no value follows it; the same holds for the overflow
    // case above.
    base::Raise(base::kTypeMismatch);
}

// The result counts ten-thousandths, so "1.5" in en-US gives 15000. Further digits are rounded
// half to even: "0.00015" gives 2 and "0.00005" gives 0. Hexadecimal and octal text raises an
// overflow here, though TextToDouble accepts it.
std::int64_t PortableLocale::TextToCurrency(const std::string& text) {
    std::int64_t scaled = 0;
    switch (ParseCurrency(Wide(text), data_, scaled)) {
    case Parsed::kOk: return scaled;
    case Parsed::kOverflow: base::Raise(base::kOverflow);
    case Parsed::kTypeMismatch: break;
    }
    base::Raise(base::kTypeMismatch);
}

double PortableLocale::TextToDate(const std::string& text) {
    double date = 0;
    // ParseDate reports only success or failure, so a date that cannot be read is a type mismatch
    // whatever the cause.
    if (!ParseDate(Wide(text), data_, date)) base::Raise(base::kTypeMismatch);
    return date;
}

// Runs the same parse as TextToDate, so the two agree on what a date is.
bool PortableLocale::IsDate(const std::string& text) {
    double date = 0;
    return ParseDate(Wide(text), data_, date);
}

// 15 significant digits hide the rounding noise of a double: 0.1 + 0.2 gives "0.3", or "0,3" in
// de-DE.
std::string PortableLocale::DoubleToText(double value) { return FormatGeneralNumber(value, 15, data_); }

// The float is widened to double first, and 7 digits cut off what that exposes: 0.1f gives "0.1",
// where 15 digits would give "0.100000001490116".
std::string PortableLocale::SingleToText(float value) { return FormatGeneralNumber(value, 7, data_); }

// Writes neither currency symbol nor group separators and drops trailing zeros: 15000 gives "1.5"
// in en-US.
std::string PortableLocale::CurrencyToText(std::int64_t scaled) { return FormatCurrency(scaled, data_); }

// oleaut32 answers E_INVALIDARG for a date outside its range.
std::string PortableLocale::DateToText(double date) {
    std::string text;
    // The text is returned only when FormatDate succeeds, so a partly written result never reaches
    // the caller.
    if (!FormatDate(date, data_, text)) base::Raise(base::kInvalidProcedureCall);
    return text;
}

}  // namespace platform::portable
