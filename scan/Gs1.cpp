#include "scan/Gs1.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace gs1 {

namespace {

enum class Check {
    None,
    CheckDigit, // the leading digits end in their check digit
    Date,       // the leading six digits are a date, YYMMDD
    DateTime,   // the leading ten digits are a date and a time, YYMMDDhhmm
};

// The AIs a rule covers: one, or a run of AIs alike (410 to 417).
struct Ais {
    constexpr Ais(const char* only) : first(only), last(only) {}
    constexpr Ais(const char* from, const char* to) : first(from), last(to) {}
    const char* first;
    const char* last;
};

// What GS1's table says of an AI: the length of its data, how much of it
// must be digits, and what those digits must be. With a decimal digit,
// the AI is its first three digits and a fourth, 0 to lastDecimal (the
// place of the decimal point, or of the currency's), follows.
struct Rule {
    Ais ais;
    char lastDecimal; // 0: no decimal digit
    int min;          // the data's length
    int max;
    int digits; // leading characters that must be digits
    Check check = Check::None;
    int checked = 0; // leading digits the check covers
};

// Exactly length digits.
constexpr Rule digits(Ais ais, int length, Check check = Check::None)
{
    return {ais, 0, length, length, length, check, length};
}

// Up to max digits.
constexpr Rule digitsUpTo(Ais ais, int max)
{
    return {ais, 0, 1, max, max};
}

// Up to max characters.
constexpr Rule text(Ais ais, int max)
{
    return {ais, 0, 1, max, 0};
}

// Exactly length characters.
constexpr Rule textOf(Ais ais, int length)
{
    return {ais, 0, length, length, 0};
}

// A trade or logistic measure: six digits, the fourth digit of the AI
// placing the decimal point, 0 to 5.
constexpr Rule measure(Ais ais)
{
    return {ais, '5', 6, 6, 6};
}

// GS1's Application Identifiers, as GS1's own table lists them.
// clang-format off
constexpr std::array kRules{
    digits("00", 18, Check::CheckDigit),                  // SSCC
    digits("01", 14, Check::CheckDigit),                  // GTIN
    digits("02", 14, Check::CheckDigit),                  // GTIN of contained trade items
    text("10", 20),                                       // batch or lot
    digits({"11", "13"}, 6, Check::Date),                 // production, due, packaging date
    digits({"15", "17"}, 6, Check::Date),                 // best before, sell by, expiry
    digits("20", 2),                                      // internal product variant
    text({"21", "22"}, 20),                               // serial; consumer product variant
    text("235", 28),                                      // third-party serial extension
    text({"240", "241"}, 30),                             // additional product id; customer part number
    digitsUpTo("242", 6),                                 // made-to-order variation
    text("243", 20),                                      // packaging component
    text({"250", "251"}, 30),                             // secondary serial; reference to source
    Rule{"253", 0, 13, 30, 13, Check::CheckDigit, 13},    // GDTI: N13 + X..17
    text("254", 20),                                      // GLN extension
    Rule{"255", 0, 13, 25, 25, Check::CheckDigit, 13},    // GCN: N13 + N..12
    digitsUpTo("30", 8),                                  // variable count of items
    measure({"310", "316"}),                              // net weight kg, lengths m, area, volumes
    measure({"320", "329"}),                              // net weight lb, lengths in, ft, yd
    measure({"330", "337"}),                              // logistic weight kg, ..., kg per m2
    measure({"340", "349"}),                              // logistic weight lb, lengths in, ft, yd
    measure({"350", "357"}),                              // areas; net weight troy oz; net volume oz
    measure({"360", "369"}),                              // volumes qt, gal, in3, ft3, yd3
    digitsUpTo("37", 8),                                  // count of trade items contained
    Rule{"390", '9', 1, 15, 15},                          // amount payable
    Rule{"391", '9', 4, 18, 18},                          // amount payable, ISO currency: N3 + N..15
    Rule{"392", '9', 1, 15, 15},                          // amount payable, variable measure item
    Rule{"393", '9', 4, 18, 18},                          // the same with ISO currency
    Rule{"394", '3', 4, 4, 4},                            // percentage discount of a coupon
    Rule{"395", '5', 6, 6, 6},                            // amount payable per unit of measure
    text({"400", "401"}, 30),                             // customer's order; GINC
    digits("402", 17, Check::CheckDigit),                 // GSIN
    text("403", 30),                                      // routing code
    digits({"410", "417"}, 13, Check::CheckDigit),        // GLNs: ship to ... party
    text("420", 20),                                      // ship-to postal code
    Rule{"421", 0, 4, 12, 3},                             // ship-to postal code with country: N3 + X..9
    digits("422", 3),                                     // country of origin
    Rule{"423", 0, 3, 15, 15},                            // countries of initial processing: N3 + N..12
    digits("424", 3),                                     // country of processing
    Rule{"425", 0, 3, 15, 15},                            // countries of disassembly: N3 + N..12
    digits("426", 3),                                     // country of the full process chain
    text("427", 3),                                       // country subdivision of origin
    text({"4300", "4301"}, 35),                           // ship-to company, contact
    text({"4302", "4306"}, 70),                           // ship-to address lines, suburb, locality, region
    textOf("4307", 2),                                    // ship-to country code
    text("4308", 30),                                     // ship-to telephone
    digits("4309", 20),                                   // ship-to geolocation
    text({"4310", "4311"}, 35),                           // return-to company, contact
    text({"4312", "4316"}, 70),                           // return-to address lines, suburb, locality, region
    textOf("4317", 2),                                    // return-to country code
    text("4318", 20),                                     // return-to postal code
    text("4319", 30),                                     // return-to telephone
    text("4320", 35),                                     // service code description
    digits({"4321", "4323"}, 1),                          // dangerous goods, authority to leave, signature
    digits({"4324", "4325"}, 10),                         // not before, not after delivery (date and time)
    digits("4326", 6, Check::Date),                       // release date
    Rule{{"4330", "4333"}, 0, 6, 7, 6},                   // maximum, minimum temperature: N6 + [-]
    digits("7001", 13),                                   // NATO stock number
    text("7002", 30),                                     // meat carcasses and cuts
    digits("7003", 10, Check::DateTime),                  // expiry date and time
    digitsUpTo("7004", 4),                                // active potency
    text("7005", 12),                                     // catch area
    digits("7006", 6, Check::Date),                       // first freeze date
    Rule{"7007", 0, 6, 12, 12},                           // harvest date: N6 [+ N6]
    text("7008", 3),                                      // species for fishery
    text("7009", 10),                                     // fishing gear type
    text("7010", 2),                                      // production method
    Rule{"7011", 0, 6, 10, 10, Check::Date, 6},           // test by date: N6 [+ N4]
    text({"7020", "7022"}, 20),                           // refurbishment lot, functional, revision status
    text("7023", 30),                                     // GIAI of an assembly
    Rule{"703", '9', 4, 30, 3},                           // approval number of processor: N3 + X..27
    Rule{"7040", 0, 4, 4, 1},                             // GS1 UIC with extension: N1 + X3
    text("7041", 4),                                      // freight unit type
    text({"710", "716"}, 20),                             // national healthcare reimbursement numbers
    Rule{"723", '9', 3, 30, 0},                           // certification reference: X2 + X..28
    text("7240", 20),                                     // protocol id
    digits("7241", 2),                                    // AIDC media type
    text("7242", 25),                                     // version control number
    digits("7250", 8),                                    // date of birth, YYYYMMDD
    digits("7251", 12),                                   // date and time of birth
    digits("7252", 1),                                    // biological sex
    text({"7253", "7254"}, 40),                           // family name, given name
    text("7255", 10),                                     // name suffix
    text("7256", 90),                                     // full name
    text("7257", 70),                                     // address
    Rule{"7258", 0, 3, 3, 1},                             // baby birth sequence: N1 + X1 + N1
    text("7259", 40),                                     // baby of family name
    digits("8001", 14),                                   // roll products
    text("8002", 20),                                     // cellular mobile telephone id
    Rule{"8003", 0, 14, 30, 14, Check::CheckDigit, 14},   // GRAI: N14 + X..16
    text("8004", 30),                                     // GIAI
    digits("8005", 6),                                    // price per unit
    Rule{"8006", 0, 18, 18, 18, Check::CheckDigit, 14},   // ITIP: N14 + N2 + N2
    text("8007", 34),                                     // IBAN
    Rule{"8008", 0, 8, 12, 12},                           // date and time of production: N8 + N..4
    text("8009", 50),                                     // optically readable sensor indicator
    text("8010", 30),                                     // CPID
    digitsUpTo("8011", 12),                               // CPID serial
    text("8012", 20),                                     // software version
    text({"8013", "8014"}, 25),                           // GMN; highly individualised device id
    digits({"8017", "8018"}, 18, Check::CheckDigit),      // GSRN provider, recipient
    digitsUpTo("8019", 10),                               // SRIN
    text("8020", 25),                                     // payment slip reference
    Rule{"8026", 0, 18, 18, 18, Check::CheckDigit, 14},   // ITIP of contained items: N14 + N2 + N2
    text("8030", 90),                                     // digital signature
    text("8110", 70),                                     // coupon code (North America)
    digits("8111", 4),                                    // loyalty points
    text("8112", 70),                                     // paperless coupon code
    text("8200", 70),                                     // extended packaging URL
    text("90", 30),                                       // mutually agreed
    text({"91", "99"}, 90),                               // company internal
};
// clang-format on

// The AIs whose length is predefined, by their first two digits (GS1's
// table of them, the reserved 03, 04, 14, 18 and 19 included): no
// separator follows them, so only these show where a field that swallowed
// them would have ended.
bool isPredefinedLength(const QString& ai)
{
    static const QStringList kPrefixes{
        QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
        QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19"), QStringLiteral("20"),
        QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("34"), QStringLiteral("35"),
        QStringLiteral("36"), QStringLiteral("41")};
    return kPrefixes.contains(ai.left(2));
}

// The symbology identifiers of the GS1 symbologies: GS1-128, GS1
// DataMatrix, GS1 QR, GS1 DataBar, GS1 DotCode.
const std::array<const char*, 5> kGs1Symbologies{"]C1", "]d2", "]Q3", "]e0", "]J1"};

const QRegularExpression& symbologyIdentifier()
{
    // ]+ the symbology's letter + its modifier, a digit or a letter (Aztec's ]zA).
    static const QRegularExpression kIdentifier(QStringLiteral("^\\][A-Za-z][0-9A-Za-z]"));
    return kIdentifier;
}

bool isLedByGs1Symbology(const QString& scanned)
{
    return std::any_of(kGs1Symbologies.begin(), kGs1Symbologies.end(),
                       [&](const char* identifier) { return scanned.startsWith(QLatin1String(identifier)); });
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The rule for the AI at the start of text, and the AI's digits.
const Rule* ruleAt(const QString& text, QString& ai)
{
    for (const Rule& rule : kRules) {
        const int length = int(std::strlen(rule.ais.first));
        const QString candidate = text.left(length);
        if (candidate.size() < length || !isDigits(candidate) || candidate < QLatin1String(rule.ais.first) ||
            candidate > QLatin1String(rule.ais.last))
            continue;
        if (rule.lastDecimal == 0) {
            ai = candidate;
            return &rule;
        }
        if (text.size() > length && text[length] >= u'0' && text[length] <= QLatin1Char(rule.lastDecimal)) {
            ai = text.left(length + 1);
            return &rule;
        }
        return nullptr; // AIs are prefix-free: no other rule starts so
    }
    return nullptr;
}

const Rule* ruleFor(const QString& ai)
{
    QString found;
    const Rule* rule = ruleAt(ai, found);
    return rule && found == ai ? rule : nullptr;
}

// YYMMDD, a day of 00 meaning the month's last; the century the one that
// puts the year within 49 years before and 50 after today's (GS1's rule).
std::optional<QDate> dateOf(const QString& digits, const QDate& today)
{
    int year = 2000 + digits.left(2).toInt();
    const int month = digits.mid(2, 2).toInt();
    const int day = digits.mid(4, 2).toInt();
    if (year - today.year() > 50)
        year -= 100;
    else if (today.year() - year > 49)
        year += 100;
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate first(year, month, 1);
    if (day == 0)
        return first.addDays(first.daysInMonth() - 1);
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

bool isTimeOfDay(const QString& hhmm)
{
    return hhmm.left(2).toInt() <= 23 && hhmm.mid(2, 2).toInt() <= 59;
}

// What is wrong with an element's data, or nothing.
QString faultOf(const Rule& rule, const Element& element, const QDate& today)
{
    const QString named = QStringLiteral("(%1)").arg(element.ai);
    const QString& data = element.data;
    if (data.isEmpty())
        return QCoreApplication::translate("gs1", "%1 has no data.").arg(named);
    if (rule.min == rule.max && data.size() != rule.min)
        return QCoreApplication::translate("gs1", "%1 must have %n characters, not %2.", nullptr, rule.min)
            .arg(named)
            .arg(data.size());
    if (data.size() < rule.min)
        return QCoreApplication::translate("gs1", "%1 needs at least %n characters, not %2.", nullptr, rule.min)
            .arg(named)
            .arg(data.size());
    if (data.size() > rule.max)
        return QCoreApplication::translate("gs1", "%1 holds at most %n characters, not %2.", nullptr, rule.max)
            .arg(named)
            .arg(data.size());
    if (rule.digits >= rule.max && !isDigits(data))
        return QCoreApplication::translate("gs1", "%1 must be digits only: %2.").arg(named, data);
    if (rule.digits > 0 && !isDigits(QStringView(data).left(rule.digits)))
        return QCoreApplication::translate("gs1", "%1 must start with %2 digits: %3.")
            .arg(named)
            .arg(rule.digits)
            .arg(data);
    const QString checked = data.left(rule.checked);
    if (rule.check == Check::CheckDigit && !hasValidCheckDigit(checked))
        return QCoreApplication::translate("gs1", "The check digit of %1%2 is wrong.").arg(named, data);
    if (rule.check == Check::Date && !dateOf(checked, today))
        return QCoreApplication::translate("gs1", "%1%2 is not a date (YYMMDD).").arg(named, data);
    if (rule.check == Check::DateTime && (!dateOf(checked, today) || !isTimeOfDay(checked.mid(6))))
        return QCoreApplication::translate("gs1", "%1%2 is not a date and time (YYMMDDhhmm).").arg(named, data);
    return QString();
}

struct Parsed {
    std::vector<Element> elements;
    QString fault; // empty when the whole code read
};

Parsed parseRun(const QString& text, const QDate& today, bool lookForHidden);

// Whether a variable-length field that ran to the end swallowed element
// strings the scanner ran into it for want of a separator: some tail of it
// reads whole, starting with an element whose length is predefined and
// whose data vouches for itself (a check digit, a date). A tail such as
// (20)25 or a weight, which any digits make, proves nothing: a numeric
// serial or lot ends in such digits often enough.
bool hidesElements(const QString& data, const QDate& today)
{
    for (int start = 1; start + 2 < data.size(); ++start) {
        const QString tail = data.mid(start);
        QString ai;
        const Rule* rule = ruleAt(tail, ai);
        if (rule && isPredefinedLength(ai) && rule->check != Check::None &&
            parseRun(tail, today, false).fault.isEmpty())
            return true;
    }
    return false;
}

// Element strings one after the other, as a scanner sends them: a
// variable-length field ends at a separator or at the end. A field that
// must be followed by a separator but is not, when its length is fixed,
// is taken all the same.
Parsed parseRun(const QString& text, const QDate& today, bool lookForHidden)
{
    Parsed parsed;
    int at = 0;
    while (at < text.size()) {
        if (text[at] == kSeparator) {
            ++at;
            continue;
        }
        Element element;
        const Rule* rule = ruleAt(text.mid(at), element.ai);
        if (!rule) {
            parsed.fault = QCoreApplication::translate("gs1", "No GS1 Application Identifier starts at \"%1\".")
                               .arg(text.mid(at, 4));
            return parsed;
        }
        at += int(element.ai.size());
        if (rule->min == rule->max) {
            element.data = text.mid(at, rule->min);
            at += int(element.data.size());
        } else {
            int end = int(text.indexOf(kSeparator, at));
            if (end < 0)
                end = int(text.size());
            element.data = text.mid(at, end - at);
            at = end;
            if (lookForHidden && end == text.size() && hidesElements(element.data, today)) {
                parsed.fault = QCoreApplication::translate(
                                   "gs1", "(%1)%2 runs into what may be further elements: set the scanner to "
                                          "send the GS1 separator (FNC1 as GS).")
                                   .arg(element.ai, element.data);
                return parsed;
            }
            if (element.data.size() > rule->max) {
                parsed.fault = QCoreApplication::translate(
                                   "gs1",
                                   "(%1) holds at most %n characters, not %2: the GS1 separator after it may be "
                                   "missing; set the scanner to send it (FNC1 as GS).",
                                   nullptr, rule->max)
                                   .arg(element.ai)
                                   .arg(element.data.size());
                return parsed;
            }
        }
        parsed.fault = faultOf(*rule, element, today);
        if (!parsed.fault.isEmpty())
            return parsed;
        parsed.elements.push_back(std::move(element));
    }
    if (parsed.elements.empty())
        parsed.fault = QCoreApplication::translate("gs1", "The code holds no GS1 element.");
    return parsed;
}

// The human-readable form, "(01)05940000000011(10)L1", typed by hand or
// copied from under the bars, spaces and all: "(01) 05940000000011".
Parsed parseBracketed(const QString& text, const QDate& today)
{
    static const QRegularExpression kElement(QStringLiteral("\\((\\d{2,4})\\)\\s*([^(]*)"));
    Parsed parsed;
    int at = 0;
    for (auto match = kElement.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.capturedStart() != at)
            break;
        at = int(m.capturedEnd());
        Element element{m.captured(1), m.captured(2).trimmed()};
        const Rule* rule = ruleFor(element.ai);
        if (!rule) {
            parsed.fault =
                QCoreApplication::translate("gs1", "(%1) is not a GS1 Application Identifier.").arg(element.ai);
            return parsed;
        }
        parsed.fault = faultOf(*rule, element, today);
        if (!parsed.fault.isEmpty())
            return parsed;
        parsed.elements.push_back(std::move(element));
    }
    if (at != text.size() || parsed.elements.empty())
        parsed.fault =
            QCoreApplication::translate("gs1", "\"%1\" is not written as GS1 elements, (AI)data one after the other.")
                .arg(text.mid(at, 12));
    return parsed;
}

// A weight from a measure AI: its six digits, the fourth digit of the AI
// placing the decimal point.
Weight weightOf(const Element& element, const char* unit)
{
    const int decimals = element.ai[3].unicode() - u'0';
    return {double(element.data.toLongLong()) / std::pow(10.0, decimals), decimals, QString::fromLatin1(unit)};
}

const Element* find(const std::vector<Element>& elements, const char* ai)
{
    const auto found =
        std::find_if(elements.begin(), elements.end(), [ai](const Element& e) { return e.ai == QLatin1String(ai); });
    return found == elements.end() ? nullptr : &*found;
}

// Why GS1's rules that decide the article and the count refuse these
// elements together; empty when they allow them. Rules that change
// neither, such as an SSCC wanted beside (02), are not kept here.
QString pairingFault(const std::vector<Element>& elements)
{
    for (size_t i = 0; i < elements.size(); ++i) {
        for (size_t j = i + 1; j < elements.size(); ++j) {
            if (elements[i].ai == elements[j].ai && elements[i].data != elements[j].data)
                return QCoreApplication::translate("gs1", "(%1) appears twice, as %2 and as %3.")
                    .arg(elements[i].ai, elements[i].data, elements[j].data);
        }
    }
    const bool item = find(elements, "01");
    const bool contents = find(elements, "02");
    const bool contained = find(elements, "37");
    if (item && contents)
        return QCoreApplication::translate(
            "gs1", "(01) and (02) cannot stand together: (01) names the carton itself, (02) the goods it holds.");
    if (item && contained)
        return QCoreApplication::translate(
            "gs1", "(01) and (37) cannot stand together: (37) counts the goods that (02) names.");
    if (contents && !contained)
        return QCoreApplication::translate("gs1", "(02) needs (37), the count of the goods it names.");
    if (find(elements, "30") && contained)
        return QCoreApplication::translate("gs1", "(30) and (37) cannot stand together: each would give the count.");
    return QString();
}

Reading labelOf(const std::vector<Element>& elements, const QDate& today)
{
    Reading reading{Kind::Label, {}, {}, {}};
    if (const QString fault = pairingFault(elements); !fault.isEmpty()) {
        reading.kind = Kind::Refused;
        reading.why = QCoreApplication::translate("gs1", "This GS1 code is not taken: %1").arg(fault);
        return reading;
    }
    Label& label = reading.label;
    label.elements = elements;
    std::optional<QDate> expiresAt; // (7003)'s day, when (17) gives none
    for (const Element& e : elements) {
        const QStringView family = QStringView(e.ai).left(3);
        if (e.ai == QLatin1String("01"))
            label.gtin14 = e.data;
        else if (e.ai == QLatin1String("02")) {
            label.gtin14 = e.data;
            label.contents = true;
        } else if (e.ai == QLatin1String("30") || e.ai == QLatin1String("37"))
            label.count = e.data.toLongLong();
        else if (e.ai == QLatin1String("10"))
            label.lot = e.data;
        else if (e.ai == QLatin1String("21"))
            label.serial = e.data;
        else if (e.ai == QLatin1String("00"))
            label.sscc = e.data;
        else if (e.ai == QLatin1String("17"))
            label.expiry = dateOf(e.data, today);
        else if (e.ai == QLatin1String("7003"))
            expiresAt = dateOf(e.data.left(6), today);
        else if (e.ai == QLatin1String("15"))
            label.bestBefore = dateOf(e.data, today);
        else if (family == QLatin1String("310"))
            label.netWeight = weightOf(e, "kg");
        else if (family == QLatin1String("320"))
            label.netWeight = weightOf(e, "lb");
        else if (family == QLatin1String("356"))
            label.netWeight = weightOf(e, "oz t");
        else if (family == QLatin1String("330"))
            label.grossWeight = weightOf(e, "kg");
        else if (family == QLatin1String("340"))
            label.grossWeight = weightOf(e, "lb");
    }
    if (!label.expiry)
        label.expiry = expiresAt;
    if (label.gtin14.isEmpty()) {
        reading.kind = Kind::Refused;
        reading.why =
            label.sscc.isEmpty()
                ? QCoreApplication::translate("gs1", "The GS1 code names no article: it has neither (01) nor (02).")
                : QCoreApplication::translate("gs1",
                                              "The GS1 code of pallet %1 names no article: scan its cartons, or a "
                                              "label with (02).")
                      .arg(label.sscc);
    } else if (label.count && *label.count == 0) {
        reading.kind = Kind::Refused;
        reading.why = QCoreApplication::translate("gs1", "The GS1 code counts no items.");
    }
    return reading;
}

} // namespace

bool hasValidCheckDigit(const QString& digits)
{
    if (!isDigits(digits) || digits.size() < 2)
        return false;
    // From the right, leaving the check digit out: weights 3, 1, 3, ...
    int sum = 0;
    for (int i = int(digits.size()) - 2, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += (digits[i].unicode() - u'0') * weight;
    return (10 - sum % 10) % 10 == digits.back().unicode() - u'0';
}

int Label::indicator() const
{
    return gtin14.isEmpty() ? 0 : gtin14.front().unicode() - u'0';
}

std::vector<QString> Label::gtinForms() const
{
    std::vector<QString> forms;
    if (gtin14.startsWith(QLatin1Char('0')))
        forms.push_back(gtin14.mid(1));
    forms.push_back(gtin14);
    if (gtin14.startsWith(QLatin1String("00")))
        forms.push_back(gtin14.mid(2));
    if (gtin14.startsWith(QLatin1String("000000")))
        forms.push_back(gtin14.mid(6));
    return forms;
}

QString Label::defaultForm() const
{
    return gtinForms().front();
}

SeparatorSubstitute SeparatorSubstitute::named(const QString& setting)
{
    static const QRegularExpression kFunctionKey(QStringLiteral("^F([1-9]|[1-2][0-9]|3[0-5])$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch key = kFunctionKey.match(setting.trimmed()); key.hasMatch())
        return {QString(), Qt::Key_F1 + key.captured(1).toInt() - 1};
    return {setting, 0};
}

QString withoutSymbology(const QString& scanned)
{
    return symbologyIdentifier().match(scanned).hasMatch() ? scanned.mid(3) : scanned;
}

Reading read(const QString& scanned, const QDate& today, const QString& separator)
{
    const QString code = withoutSymbology(scanned);
    const Reading plain{Kind::Plain, code, {}, {}};
    const bool identified = code.size() != scanned.size();
    if (identified && !isLedByGs1Symbology(scanned))
        return plain; // an EAN-13, a Code 128...: stored as typed
    // A plain code may hold the site's stand-in for the separator: read as
    // GS1 on its account alone, it stays itself when it does not read.
    const bool onlyStandIns = !identified && !code.startsWith(QLatin1Char('(')) && !code.contains(kSeparator);
    QString text = code;
    if (!separator.isEmpty())
        text.replace(separator, QString(kSeparator));
    text.replace(kAltSeparator, kSeparator);
    const bool bracketed = text.startsWith(QLatin1Char('('));
    if (!identified && !bracketed && !text.contains(kSeparator)) {
        // A bare code is GS1 only when nothing else is likely: a site's own
        // code that does not read as a label that can be taken stays itself.
        const bool looksLikeOne = (text.startsWith(QLatin1String("01")) || text.startsWith(QLatin1String("02"))) &&
                                  text.size() >= 16 && hasValidCheckDigit(text.mid(2, 14));
        if (!looksLikeOne)
            return plain;
        const Parsed parsed = parseRun(text, today, true);
        if (!parsed.fault.isEmpty())
            return plain;
        Reading label = labelOf(parsed.elements, today);
        label.code = code;
        return label.kind == Kind::Label ? label : plain;
    }
    // The look for a missing separator only where the scanner sends none:
    // one that sends it marks every field's end.
    const Parsed parsed = bracketed ? parseBracketed(text, today) : parseRun(text, today, !text.contains(kSeparator));
    if (!parsed.fault.isEmpty() && onlyStandIns)
        return plain;
    if (!parsed.fault.isEmpty())
        return {Kind::Refused,
                code,
                {},
                QCoreApplication::translate("gs1", "This GS1 code cannot be read: %1").arg(parsed.fault)};
    Reading label = labelOf(parsed.elements, today);
    label.code = code;
    return label;
}

} // namespace gs1
