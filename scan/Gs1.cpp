#include "scan/Gs1.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace gs1 {

namespace {

enum class Check { None, CheckDigit, Date };

// One GS1 Application Identifier: its digits
// (a family such as 310n when withDigit: one more digit follows, 0 to
// lastDigit), the length of its data (fixed, or at most max), and what its
// data must be.
struct Rule {
    const char* ai;
    int fixed; // 0: variable length
    int max;
    bool numeric;
    Check check = Check::None;
    bool withDigit = false;
    char lastDigit = '9';
};

// The AIs a warehouse meets, as GS1 defines them.
constexpr std::array kRules{
    Rule{"00", 18, 18, true, Check::CheckDigit},    // SSCC
    Rule{"01", 14, 14, true, Check::CheckDigit},    // GTIN
    Rule{"02", 14, 14, true, Check::CheckDigit},    // GTIN of contained trade items
    Rule{"10", 0, 20, false},                       // batch or lot
    Rule{"11", 6, 6, true, Check::Date},            // production date
    Rule{"12", 6, 6, true, Check::Date},            // due date
    Rule{"13", 6, 6, true, Check::Date},            // packaging date
    Rule{"15", 6, 6, true, Check::Date},            // best before
    Rule{"16", 6, 6, true, Check::Date},            // sell by
    Rule{"17", 6, 6, true, Check::Date},            // expiry
    Rule{"20", 2, 2, true},                         // internal product variant
    Rule{"21", 0, 20, false},                       // serial number
    Rule{"22", 0, 20, false},                       // consumer product variant
    Rule{"235", 0, 28, false},                      // third-party serial
    Rule{"240", 0, 30, false},                      // additional product id
    Rule{"241", 0, 30, false},                      // customer part number
    Rule{"242", 0, 6, true},                        // made-to-order variation
    Rule{"243", 0, 20, false},                      // packaging component
    Rule{"250", 0, 30, false},                      // secondary serial
    Rule{"251", 0, 30, false},                      // reference to source entity
    Rule{"253", 0, 30, false},                      // GDTI
    Rule{"254", 0, 20, false},                      // GLN extension
    Rule{"255", 0, 25, true},                       // GCN
    Rule{"30", 0, 8, true},                         // variable count of items
    Rule{"31", 6, 6, true, Check::None, true, '5'}, // 310n-316n: trade measures
    Rule{"32", 6, 6, true, Check::None, true, '5'}, // 320n-329n
    Rule{"33", 6, 6, true, Check::None, true, '5'}, // 330n-337n: logistic measures
    Rule{"34", 6, 6, true, Check::None, true, '5'}, // 340n-349n
    Rule{"35", 6, 6, true, Check::None, true, '5'}, // 350n-357n
    Rule{"36", 6, 6, true, Check::None, true, '5'}, // 360n-369n
    Rule{"37", 0, 8, true},                         // count of trade items contained
    Rule{"390", 0, 15, true, Check::None, true},    // amount payable
    Rule{"391", 0, 18, true, Check::None, true},    // amount payable with ISO currency
    Rule{"392", 0, 15, true, Check::None, true},    // amount payable, single area
    Rule{"393", 0, 18, true, Check::None, true},    // the same with ISO currency
    Rule{"394", 4, 4, true, Check::None, true},     // percentage discount
    Rule{"395", 6, 6, true, Check::None, true},     // amount per unit
    Rule{"400", 0, 30, false},                      // customer's order number
    Rule{"401", 0, 30, false},                      // GINC
    Rule{"402", 17, 17, true},                      // GSIN
    Rule{"403", 0, 30, false},                      // routing code
    Rule{"410", 13, 13, true, Check::CheckDigit},   // ship to GLN
    Rule{"411", 13, 13, true, Check::CheckDigit},   // bill to
    Rule{"412", 13, 13, true, Check::CheckDigit},   // purchased from
    Rule{"413", 13, 13, true, Check::CheckDigit},   // ship for
    Rule{"414", 13, 13, true, Check::CheckDigit},   // physical location
    Rule{"415", 13, 13, true, Check::CheckDigit},   // invoicing party
    Rule{"416", 13, 13, true, Check::CheckDigit},   // production or service location
    Rule{"417", 13, 13, true, Check::CheckDigit},   // party
    Rule{"420", 0, 20, false},                      // ship to postal code
    Rule{"421", 0, 12, false},                      // ship to postal code with country
    Rule{"422", 3, 3, true},                        // country of origin
    Rule{"423", 0, 15, true},                       // country of initial processing
    Rule{"424", 3, 3, true},                        // country of processing
    Rule{"425", 0, 15, true},                       // country of disassembly
    Rule{"426", 3, 3, true},                        // country of full process chain
    Rule{"427", 0, 3, false},                       // country subdivision of origin
    Rule{"7001", 13, 13, true},                     // NATO stock number
    Rule{"7002", 0, 30, false},                     // meat carcasses and cuts
    Rule{"7003", 10, 10, true},                     // expiry date and time
    Rule{"7004", 0, 4, true},                       // active potency
    Rule{"7005", 0, 12, false},                     // catch area
    Rule{"7006", 6, 6, true, Check::Date},          // first freeze date
    Rule{"7007", 0, 12, true},                      // harvest date
    Rule{"7008", 0, 3, false},                      // species for fishery
    Rule{"7009", 0, 10, false},                     // fishing gear type
    Rule{"7010", 0, 2, false},                      // production method
    Rule{"7020", 0, 20, false},                     // refurbishment lot
    Rule{"7021", 0, 20, false},                     // functional status
    Rule{"7022", 0, 20, false},                     // revision status
    Rule{"7023", 0, 30, false},                     // GIAI of an assembly
    Rule{"8001", 14, 14, true},                     // roll products
    Rule{"8002", 0, 20, false},                     // cellular mobile telephone id
    Rule{"8003", 0, 30, false},                     // GRAI
    Rule{"8004", 0, 30, false},                     // GIAI
    Rule{"8005", 6, 6, true},                       // price per unit
    Rule{"8006", 18, 18, true},                     // ITIP
    Rule{"8007", 0, 34, false},                     // IBAN
    Rule{"8008", 0, 12, true},                      // date and time of production
    Rule{"8010", 0, 30, false},                     // CPID
    Rule{"8011", 0, 12, true},                      // CPID serial
    Rule{"8012", 0, 20, false},                     // software version
    Rule{"8013", 0, 25, false},                     // GMN
    Rule{"8017", 18, 18, true, Check::CheckDigit},  // GSRN provider
    Rule{"8018", 18, 18, true, Check::CheckDigit},  // GSRN recipient
    Rule{"8019", 0, 10, true},                      // SRIN
    Rule{"8020", 0, 25, false},                     // payment slip reference
    Rule{"8026", 18, 18, true},                     // ITIP of contained items
    Rule{"8110", 0, 70, false},                     // coupon code (North America)
    Rule{"8111", 4, 4, true},                       // loyalty points
    Rule{"8112", 0, 70, false},                     // paperless coupon code
    Rule{"8200", 0, 70, false},                     // extended packaging URL
    Rule{"90", 0, 30, false},                       // mutually agreed
    Rule{"91", 0, 90, false},                       // company internal
    Rule{"92", 0, 90, false},
    Rule{"93", 0, 90, false},
    Rule{"94", 0, 90, false},
    Rule{"95", 0, 90, false},
    Rule{"96", 0, 90, false},
    Rule{"97", 0, 90, false},
    Rule{"98", 0, 90, false},
    Rule{"99", 0, 90, false},
};

// The AIs whose length is predefined, so no separator follows them: only
// these can be told apart when they trail a variable-length field.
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

const std::array<const char*, 4> kSymbologies{"]C1", "]d2", "]Q3", "]e0"};

bool isDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The rule for the AI at the start of text, and the AI's digits.
const Rule* ruleAt(const QString& text, QString& ai)
{
    for (const Rule& rule : kRules) {
        const QLatin1String digits(rule.ai);
        if (!text.startsWith(digits))
            continue;
        if (!rule.withDigit) {
            ai = digits;
            return &rule;
        }
        const int length = int(digits.size());
        if (text.size() > length && text[length] >= u'0' && text[length] <= QLatin1Char(rule.lastDigit)) {
            ai = text.left(length + 1);
            return &rule;
        }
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

// What is wrong with an element's data, or nothing.
QString faultOf(const Rule& rule, const Element& element, const QDate& today)
{
    const QString named = QStringLiteral("(%1)").arg(element.ai);
    if (element.data.isEmpty())
        return QCoreApplication::translate("gs1", "%1 has no data.").arg(named);
    if (rule.fixed > 0 && element.data.size() != rule.fixed)
        return QCoreApplication::translate("gs1", "%1 must have %2 characters, not %3.")
            .arg(named)
            .arg(rule.fixed)
            .arg(element.data.size());
    if (element.data.size() > rule.max)
        return QCoreApplication::translate("gs1", "%1 holds at most %2 characters, not %3.")
            .arg(named)
            .arg(rule.max)
            .arg(element.data.size());
    if (rule.numeric && !isDigits(element.data))
        return QCoreApplication::translate("gs1", "%1 must be digits only: %2.").arg(named, element.data);
    if (rule.check == Check::CheckDigit && !hasValidCheckDigit(element.data))
        return QCoreApplication::translate("gs1", "The check digit of %1%2 is wrong.").arg(named, element.data);
    if (rule.check == Check::Date && !dateOf(element.data, today))
        return QCoreApplication::translate("gs1", "%1%2 is not a date (YYMMDD).").arg(named, element.data);
    return QString();
}

struct Parsed {
    std::vector<Element> elements;
    QString fault; // empty when the whole code read
};

Parsed parseRun(const QString& text, const QDate& today, bool lookForAmbiguity);

// Whether a variable-length field that ran to the end swallowed element
// strings the scanner ran into it for want of a separator: some tail of it
// reads whole, starting with an AI of predefined length.
bool hidesElements(const QString& data, const QDate& today)
{
    for (int start = 1; start + 2 < data.size(); ++start) {
        const QString tail = data.mid(start);
        QString ai;
        if (ruleAt(tail, ai) && isPredefinedLength(ai) && parseRun(tail, today, false).fault.isEmpty())
            return true;
    }
    return false;
}

// Element strings one after the other, as a scanner sends them: a
// variable-length field ends at a separator or at the end.
Parsed parseRun(const QString& text, const QDate& today, bool lookForAmbiguity)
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
        if (rule->fixed > 0) {
            element.data = text.mid(at, rule->fixed);
            at += int(element.data.size());
        } else {
            int end = int(text.indexOf(kSeparator, at));
            if (end < 0)
                end = int(text.size());
            element.data = text.mid(at, end - at);
            at = end;
            if (lookForAmbiguity && end == text.size() && hidesElements(element.data, today)) {
                parsed.fault = QCoreApplication::translate(
                                   "gs1", "(%1)%2 runs into what may be further elements: set the scanner to "
                                          "send the GS1 separator (FNC1 as GS).")
                                   .arg(element.ai, element.data);
                return parsed;
            }
            if (element.data.size() > rule->max) {
                parsed.fault = QCoreApplication::translate(
                                   "gs1", "(%1) holds at most %2 characters, not %3: the GS1 separator after it "
                                          "may be missing; set the scanner to send it (FNC1 as GS).")
                                   .arg(element.ai)
                                   .arg(rule->max)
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

// The human-readable form, "(01)05940000000011(37)12", typed by hand.
Parsed parseBracketed(const QString& text, const QDate& today)
{
    static const QRegularExpression kElement(QStringLiteral("\\((\\d{2,4})\\)([^(]*)"));
    Parsed parsed;
    int at = 0;
    for (auto match = kElement.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (m.capturedStart() != at)
            break;
        at = int(m.capturedEnd());
        Element element{m.captured(1), m.captured(2)};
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
        parsed.fault = QCoreApplication::translate("gs1", "\"%1\" is not written as GS1 elements, (AI)data one after "
                                                          "the other.")
                           .arg(text.mid(at, 12));
    return parsed;
}

Reading labelOf(const std::vector<Element>& elements, const QDate& today)
{
    Reading reading{Kind::Label, {}, {}};
    Label& label = reading.label;
    label.elements = elements;
    QString contents;
    for (const Element& e : elements) {
        if (e.ai == QLatin1String("01"))
            label.gtin14 = e.data;
        else if (e.ai == QLatin1String("02"))
            contents = e.data;
        else if (e.ai == QLatin1String("30") || e.ai == QLatin1String("37"))
            label.count = e.data.toLongLong();
        else if (e.ai == QLatin1String("10"))
            label.lot = e.data;
        else if (e.ai == QLatin1String("21"))
            label.serial = e.data;
        else if (e.ai == QLatin1String("00"))
            label.sscc = e.data;
        else if (e.ai == QLatin1String("17"))
            label.expiry = dateOf(e.data, today);
    }
    if (label.gtin14.isEmpty() && !contents.isEmpty()) {
        label.gtin14 = contents;
        label.contents = true;
    }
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

Reading read(const QString& scanned, const QDate& today)
{
    QString text = scanned;
    bool signalled = false;
    for (const char* symbology : kSymbologies) {
        if (text.startsWith(QLatin1String(symbology))) {
            text = text.mid(3);
            signalled = true;
            break;
        }
    }
    signalled = signalled || text.contains(kSeparator);
    const bool bracketed = text.startsWith(QLatin1Char('('));
    if (!signalled && !bracketed) {
        // A bare code is GS1 only when nothing else is likely.
        const bool looksLikeOne = (text.startsWith(QLatin1String("01")) || text.startsWith(QLatin1String("02"))) &&
                                  text.size() >= 16 && hasValidCheckDigit(text.mid(2, 14));
        if (!looksLikeOne)
            return {};
        const Parsed parsed = parseRun(text, today, true);
        if (!parsed.fault.isEmpty())
            return {};
        return labelOf(parsed.elements, today);
    }
    const Parsed parsed = bracketed ? parseBracketed(text, today) : parseRun(text, today, true);
    if (!parsed.fault.isEmpty())
        return {Kind::Refused,
                {},
                QCoreApplication::translate("gs1", "This GS1 code cannot be read: %1").arg(parsed.fault)};
    return labelOf(parsed.elements, today);
}

} // namespace gs1
