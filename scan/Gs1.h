#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// GS1 labels (GS1-128, GS1 DataMatrix, GS1 QR, GS1 DataBar) as a scanner
// types them: what article a carton is, how many it holds, and what else it
// says (lot, expiry, serial, pallet number).
namespace gs1 {

// The group separator a scanner sends for FNC1.
inline constexpr QChar kSeparator{0x1D};

// One element string: its Application Identifier and its data.
struct Element {
    QString ai;
    QString data;
};

struct Label {
    std::vector<Element> elements;
    // The trade item: from (01), or from (02) for a logistic unit's contents.
    QString gtin14;
    bool contents = false; // gtin14 came from (02)
    // The count of items from (30) or (37); none when the label gives none.
    std::optional<qint64> count;
    QString lot;                 // (10)
    QString serial;              // (21)
    QString sscc;                // (00)
    std::optional<QDate> expiry; // (17), a day 00 read as the month's last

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
    Label label;
    QString why;
};

// Reads a scanned code. GS1 when a GS1 symbology identifier leads it (]C1,
// ]d2, ]Q3, ]e0), it holds a group separator, it is written with
// parentheses, or, lacking all three, it starts with (01) or (02), its GTIN's
// check digit holds and the whole code reads as element strings.
// today: for the century of two-digit years and expiry in the past.
Reading read(const QString& scanned, const QDate& today);

// Whether a GTIN's (or SSCC's) last digit is its check digit.
bool hasValidCheckDigit(const QString& digits);

} // namespace gs1
