#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// GS1 labels (GS1-128, GS1 DataMatrix, GS1 QR, GS1 DataBar, GS1 DotCode) as
// a scanner types them: what article a carton is, how many it holds, and
// what else it says (lot, expiry, best before, serial, pallet, weight).
namespace gs1 {

// The group separator a scanner sends for FNC1.
inline constexpr QChar kSeparator{0x1D};
// What Alt+029 types on Windows (the OEM code page's glyph for 29): a
// scanner set to send the separator that way delivers this.
inline constexpr QChar kAltSeparator{0x2194};

// One element string: its Application Identifier and its data.
struct Element {
    QString ai;
    QString data;
};

// A weight a label gives, with as many decimals as its AI says.
struct Weight {
    double value = 0;
    int decimals = 0;
    QString unit; // "kg", "lb", "oz t"
};

struct Label {
    std::vector<Element> elements;
    // The trade item: from (01), or from (02) for a logistic unit's contents.
    QString gtin14;
    bool contents = false; // gtin14 came from (02)
    // The count of items from (30) or (37); none when the label gives none.
    std::optional<qint64> count;
    QString lot;                       // (10)
    QString serial;                    // (21)
    QString sscc;                      // (00)
    std::optional<QDate> expiry;       // (17), else the day of (7003); a day 00 read as the month's last
    std::optional<QDate> bestBefore;   // (15)
    std::optional<Weight> netWeight;   // (310n), (320n) or (356n)
    std::optional<Weight> grossWeight; // (330n) or (340n)

    // The GTIN's first digit: 0 for an item's own GTIN-13, -12 or -8; 1 to
    // 8 for a carton's GTIN-14; 9 for a variable-measure item.
    int indicator() const;
    bool isCarton() const { return indicator() >= 1 && indicator() <= 8; }
    // The GTIN in its shorter forms where its leading zeros allow them, the
    // form article tables use most first: GTIN-13, then -14, -12 and -8.
    std::vector<QString> gtinForms() const;
    // The form stored when no article has any: the 13-digit one if there is one.
    QString defaultForm() const;
};

enum class Kind {
    Plain,   // not GS1: stored as typed
    Label,   // a GS1 label naming a trade item
    Refused, // a GS1 code that cannot be stored: why says why
};

struct Reading {
    Kind kind = Kind::Plain;
    // The scanned text without its symbology identifier: what a plain code
    // stores, and what an article may hold as typed.
    QString code;
    Label label;
    QString why;
};

// What a scanner sends for FNC1 instead of the GS character, as a site
// names it: a text ("<GS>", "~"), or a function key ("F8") that the
// barcode box turns into the separator.
struct SeparatorSubstitute {
    QString text;
    int functionKey = 0; // a Qt::Key, F1 to F35; 0: none
    static SeparatorSubstitute named(const QString& setting);
};

// The scanned text without a leading symbology identifier ("]" + letter +
// digit, such as "]E0" before an EAN-13).
QString withoutSymbology(const QString& scanned);

// Reads a scanned code, after any symbology identifier. Not GS1 when an
// identifier other than ]C1, ]d2, ]Q3, ]e0 or ]J1 leads it. GS1 when one of
// those leads it, it holds a group separator (or the site's substitute for
// it, or ↔), or it is written with parentheses; lacking all these, when it
// starts with (01) or (02), its GTIN's check digit holds and the whole code
// reads as a label that can be taken.
// today: for the century of two-digit years.
Reading read(const QString& scanned, const QDate& today, const QString& separator = {});

// Whether a GTIN's (or SSCC's, or GLN's) last digit is its check digit.
bool hasValidCheckDigit(const QString& digits);

} // namespace gs1
