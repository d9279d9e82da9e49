// GS1 labels: a carton's code counts as its article and its quantity, a
// malformed one is refused aloud, and every other code is stored as typed.

#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/DocumentScans.h"
#include "scan/Gs1.h"
#include "scan/ScanQueue.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The GS separator as a one-character string, used to end a variable-length field when another
// element follows it.
const QString kGs = QString(gs1::kSeparator);
// A fixed day passed to gs1::read, so expiry checks and the two-digit year window do not depend on
// the clock.
const QDate kToday(2026, 12, 12);

TEST(Gs1CheckDigitTest, HoldsForValidCodesOnly)
{
    // The valid codes have 8, 13, 14 and 18 digits with a correct last digit; the invalid ones
    // have a wrong check digit, only seven digits, nothing at all, or a letter.
    for (const char* valid : {"05940000000011", "5940000000011", "12345670", "059400000000000011"})
        EXPECT_TRUE(gs1::hasValidCheckDigit(QString::fromLatin1(valid))) << valid;
    for (const char* invalid : {"05940000000012", "1234567", "", "0594000000001X"})
        EXPECT_FALSE(gs1::hasValidCheckDigit(QString::fromLatin1(invalid))) << invalid;
}

TEST(Gs1ReadTest, ElementsDatesAndForms)
{
    // A code with its symbology identifier: a GTIN, an expiry and a lot. The lot is variable in
    // length and something follows it, so it ends at the separator, while the count, coming last,
    // needs none.
    const gs1::Reading r = gs1::read(QStringLiteral("]C10105940000000011") + QStringLiteral("17280200") +
                                         QStringLiteral("10LOT42") + kGs + QStringLiteral("3005"),
                                     kToday);
    ASSERT_EQ(r.kind, gs1::Kind::Label) << r.why.toStdString();
    EXPECT_EQ(r.label.gtin14, QStringLiteral("05940000000011"));
    EXPECT_EQ(r.label.lot, QStringLiteral("LOT42"));
    // The (30) count is a separate number from the quantity in the box; the scanning tests below
    // multiply the two.
    EXPECT_EQ(r.label.count, 5);
    // Month 02 with day 00 in year 28 resolves to the 29th, that year being a leap year.
    EXPECT_EQ(r.label.expiry, QDate(2028, 2, 29)) << "day 00 is the month's last";
    // gtinForms starts with the 13-digit form and then the 14-digit one, so an article holding
    // either form can be matched.
    EXPECT_EQ(r.label.gtinForms(),
              (std::vector<QString>{QStringLiteral("5940000000011"), QStringLiteral("05940000000011")}));
    // Two-digit years: no more than 49 back, 50 ahead.
    EXPECT_EQ(gs1::read(QStringLiteral("(01)05940000000011(17)760101"), kToday).label.expiry, QDate(2076, 1, 1));
    EXPECT_EQ(gs1::read(QStringLiteral("(01)05940000000011(17)770101"), kToday).label.expiry, QDate(1977, 1, 1));
    // A GTIN-8 padded to 14 digits yields four forms in this order: 13, 14, 12 and 8 digits.
    gs1::Label eight;
    eight.gtin14 = QStringLiteral("00000012345670");
    EXPECT_EQ(eight.gtinForms(),
              (std::vector<QString>{QStringLiteral("0000012345670"), QStringLiteral("00000012345670"),
                                    QStringLiteral("000012345670"), QStringLiteral("12345670")}));
    gs1::Label caseLevel;
    caseLevel.gtin14 = QStringLiteral("15940000000018");
    // Only a leading 0 can be dropped to give 13 digits; with a leading 1 defaultForm keeps all
    // 14.
    EXPECT_EQ(caseLevel.defaultForm(), QStringLiteral("15940000000018")) << "no 13-digit form";
}

struct RefusalCase {
    const char* name;
    QString code;
    const char* why; // the start of the refusal's words
};

TEST(Gs1ReadTest, MalformedCodesAreRefusedSayingWhy)
{
    // Parse failures share one opening phrase, while the refusals of content (no article, no
    // count) have their own; only the start of each message is compared.
    const RefusalCase cases[] = {
        {"check digit", QStringLiteral("(01)05940000000012"), "This GS1 code cannot be read: The check digit of (01)"},
        {"unknown AI", QStringLiteral("]C10105940000000011") + QStringLiteral("89AB"),
         "This GS1 code cannot be read: No GS1 Application Identifier starts at \"89AB\""},
        {"short fixed field", QStringLiteral("]d201059400000000"), "This GS1 code cannot be read: (01) must have 14"},
        {"bad date", QStringLiteral("(01)05940000000011(17)271331"),
         "This GS1 code cannot be read: (17)271331 is not a date"},
        {"too long", QStringLiteral("]C10105940000000011") + QStringLiteral("10") + QString(21, QLatin1Char('A')),
         "This GS1 code cannot be read: (10) holds at most 20 characters"},
        {"separator missing",
         QStringLiteral("]C10105940000000011") + QStringLiteral("10ABC") + QStringLiteral("17271231"),
         "This GS1 code cannot be read: (10)ABC17271231 runs into what may be further elements"},
        {"letters in a count", QStringLiteral("(02)05940000000011(37)1X"),
         "This GS1 code cannot be read: (37) must be digits"},
        {"no article", QStringLiteral("(00)059400000000000011"),
         "The GS1 code of pallet 059400000000000011 names no article"},
        {"no GTIN", QStringLiteral("]C110LOT42"), "The GS1 code names no article"},
        {"counts none", QStringLiteral("(02)05940000000011(37)0"), "The GS1 code counts no items"},
    };
    for (const RefusalCase& c : cases) {
        const gs1::Reading r = gs1::read(c.code, kToday);
        EXPECT_EQ(r.kind, gs1::Kind::Refused) << c.name;
        EXPECT_TRUE(r.why.startsWith(QString::fromUtf8(c.why))) << c.name << ": " << r.why.toStdString();
    }
}

TEST(Gs1ReadTest, CodesWithoutAGs1SignStayPlainUnlessTheyReadWhole)
{
    // None of these carries a GS1 identifier; some, like a bare 01 code with a wrong check digit
    // or one digit too many, would fail as GS1, and so they fall back to Plain instead of being
    // refused.
    for (const char* plain : {"5940000000011", "12345670", "ABC-123/x", "0105940000000012", "01059400000000119",
                              "]E05940000000011", "(not gs1)x"}) {
        const gs1::Reading r = gs1::read(QString::fromLatin1(plain), kToday);
        // Parentheses count as a GS1 sign, so a code opening with one is refused when it does not
        // parse, rather than kept as typed.
        if (QByteArray(plain).startsWith('('))
            EXPECT_EQ(r.kind, gs1::Kind::Refused) << plain << ": parentheses are a GS1 sign";
        else
            EXPECT_EQ(r.kind, gs1::Kind::Plain) << plain;
    }
    // A bare code that parses completely, here a GTIN and an expiry, is a label even without an
    // identifier.
    EXPECT_EQ(gs1::read(QStringLiteral("010594000000001117271231"), kToday).kind, gs1::Kind::Label);
    // The lot A21B contains digits that look like an AI, but nothing fixed-length follows, so they
    // stay in the lot.
    EXPECT_EQ(gs1::read(QStringLiteral("010594000000001110A21B"), kToday).label.lot, QStringLiteral("A21B"))
        << "a variable field may hold AI-like digits when no fixed-length element follows";
}

// What a reading comes to, in one line: "typed <code>" for a code stored as
// typed; "label <the barcode stored when no article has another form of its
// GTIN>" and what the label says; or "refused: <why>".
std::string facts(const gs1::Reading& r)
{
    if (r.kind == gs1::Kind::Plain)
        return "typed " + r.code.toStdString();
    if (r.kind == gs1::Kind::Refused)
        return "refused: " + r.why.toStdString();
    const gs1::Label& l = r.label;
    // The word after label is defaultForm, the barcode stored when no article holds another form
    // of the GTIN.
    QStringList said{QStringLiteral("label ") + l.defaultForm()};
    const auto add = [&](const char* what, const QString& value) {
        if (!value.isEmpty())
            said << QString::fromLatin1(what) + QLatin1Char(' ') + value;
    };
    // A weight prints with as many decimals as its AI gives, so 3102 with 001250 prints 12.50 and
    // its unit.
    const auto weight = [](const std::optional<gs1::Weight>& w) {
        return w ? QString::number(w->value, 'f', w->decimals) + QLatin1Char(' ') + w->unit : QString();
    };
    if (l.contents)
        said << QStringLiteral("contents");
    // add skips empty values, so only what the label carries is listed, always in this order:
    // contents, count, lot, serial, pallet, dates, weights.
    add("count", l.count ? QString::number(*l.count) : QString());
    add("lot", l.lot);
    add("serial", l.serial);
    add("pallet", l.sscc);
    add("expiry", l.expiry ? l.expiry->toString(Qt::ISODate) : QString());
    add("best-before", l.bestBefore ? l.bestBefore->toString(Qt::ISODate) : QString());
    add("net", weight(l.netWeight));
    add("gross", weight(l.grossWeight));
    return said.join(QLatin1Char(' ')).toStdString();
}

struct ReadCase {
    const char* name;
    QString scanned;
    // What GS1's rules make of it, as facts() writes it; for a refusal,
    // "refused: " and a part of the words why.
    const char* read;
    QString separator = {}; // the site's substitute for FNC1
};
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class Gs1ReadTableTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Gs1ReadTableTest, StoresWhatGs1SaysOrSaysWhyNot)
{
    const ReadCase& c = GetParam();
    // The site's separator is passed through; it is empty by default, and the alt-029 case below
    // shows that ↔ still separates with no separator configured.
    const std::string read = facts(gs1::read(c.scanned, kToday, c.separator));
    const std::string expected = c.read;
    const std::string refused = "refused: ";
    // A refusal is matched by its quoted part only, anywhere after the prefix; every other case
    // must match facts() exactly.
    if (expected.starts_with(refused)) {
        EXPECT_TRUE(read.starts_with(refused) && read.find(expected.substr(refused.size())) != std::string::npos)
            << read;
    } else {
        EXPECT_EQ(read, expected);
    }
}

const QString kAltGs = QString(QChar(0x2194)); // what Alt+029 types

// The lambda names each test after its case. Worked measures: 3102 places the point two digits
// from the right, so 001250 is 12.50 kg; 3301 places it one digit in, so 008125 is 812.5 kg.
// Decimal digits 6 and 9 are refused because those AIs are not in the table. A carton's or
// variable-measure item's count comes from (30) or (37), never from its weight.
INSTANTIATE_TEST_SUITE_P(
    Labels, Gs1ReadTableTest,
    ::testing::Values(
        // Measures: the AI's fourth digit places the decimal point, 0 to 5.
        ReadCase{"net_weight_3102", QStringLiteral("(01)95940000000014(3102)001250"),
                 "label 95940000000014 net 12.50 kg"},
        ReadCase{"net_weight_3102_as_scanned",
                 QStringLiteral("]C1") + QStringLiteral("0195940000000014") + QStringLiteral("3102001250"),
                 "label 95940000000014 net 12.50 kg"},
        ReadCase{"pallet_gross_weight_3301",
                 QStringLiteral("]C1") + QStringLiteral("00359410000000000019") + QStringLiteral("0205940000000011") +
                     QStringLiteral("3748") + kGs + QStringLiteral("3301008125"),
                 "label 5940000000011 contents count 48 pallet 359410000000000019 gross 812.5 kg"},
        ReadCase{"measures_316n_and_337n",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("3160000002") +
                     QStringLiteral("3370000100"),
                 "label 5940000000011"},
        ReadCase{"no_decimal_6_in_32xx", QStringLiteral("(01)05940000000011(3206)000100"),
                 "refused: (3206) is not a GS1 Application Identifier"},
        ReadCase{"no_decimal_9_in_36xx",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("3609000100"),
                 "refused: No GS1 Application Identifier starts at \"3609\""},
        ReadCase{"food_carton_net_weight",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("3103001250") +
                     QStringLiteral("15270630") + QStringLiteral("10L1"),
                 "label 5940000000011 lot L1 best-before 2027-06-30 net 1.250 kg"},
        // The look for a missing separator: only where none is sent, only
        // for what vouches for itself.
        ReadCase{"separator_sent_numeric_lot_last",
                 QStringLiteral("]d2") + QStringLiteral("0105940000000011") + QStringLiteral("21SN1") + kGs +
                     QStringLiteral("10L2025"),
                 "label 5940000000011 lot L2025 serial SN1"},
        ReadCase{"numeric_serial_last_without_separator",
                 QStringLiteral("]d2") + QStringLiteral("0105940000000011") + QStringLiteral("17271231") +
                     QStringLiteral("2112342099"),
                 "label 5940000000011 serial 12342099 expiry 2027-12-31"},
        ReadCase{"lot_ending_like_a_weight",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("10A3103001250"),
                 "label 5940000000011 lot A3103001250"},
        ReadCase{"expiry_run_into_a_lot",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("10ABC17271231"),
                 "refused: (10)ABC17271231 runs into what may be further elements"},
        ReadCase{"gtin_run_into_a_lot",
                 QStringLiteral("]C1") + QStringLiteral("10ABC") + QStringLiteral("0105940000000011"),
                 "refused: runs into what may be further elements"},
        // Symbology identifiers: GS1 only for the GS1 symbologies.
        ReadCase{"ean13_identifier", QStringLiteral("]E05940000000011"), "typed 5940000000011"},
        ReadCase{"code128_identifier", QStringLiteral("]C0ABC-123"), "typed ABC-123"},
        ReadCase{"code128_that_reads_like_gs1", QStringLiteral("]C00100000000000017"), "typed 0100000000000017"},
        ReadCase{"dotcode_is_gs1", QStringLiteral("]J1") + QStringLiteral("0105940000000011") + QStringLiteral("10X"),
                 "label 5940000000011 lot X"},
        ReadCase{"bare_01_reads_as_a_label", QStringLiteral("0100000000000017"), "label 0000000000017"},
        ReadCase{"bare_02_without_37_stays_typed", QStringLiteral("0200000000000017"), "typed 0200000000000017"},
        // The pairings that decide the article and the count.
        ReadCase{"contents_without_count", QStringLiteral("(02)05940000000011"), "refused: (02) needs (37)"},
        ReadCase{"item_and_contents", QStringLiteral("(01)05940000000011(02)05940000000011(37)5"),
                 "refused: (01) and (02) cannot stand together"},
        ReadCase{"item_and_contents_count", QStringLiteral("(01)05940000000011(37)12"),
                 "refused: (01) and (37) cannot stand together"},
        ReadCase{"two_counts",
                 QStringLiteral("]C1") + QStringLiteral("0205940000000011") + QStringLiteral("3712") + kGs +
                     QStringLiteral("305"),
                 "refused: (30) and (37) cannot stand together"},
        ReadCase{"one_ai_twice", QStringLiteral("(01)05940000000011(10)A(10)B"), "refused: (10) appears twice"},
        ReadCase{"contents_and_count_without_sscc", QStringLiteral("(02)05940000000011(37)12"),
                 "label 5940000000011 contents count 12"},
        ReadCase{"demo_label", QStringLiteral("(00)359410000000000019(02)05941000000100(37)12(15)281231(10)L2612"),
                 "label 5941000000100 contents count 12 lot L2612 pallet 359410000000000019 best-before 2028-12-31"},
        // Dates.
        ReadCase{"best_before_15_day_00", QStringLiteral("(01)05940000000011(15)270600"),
                 "label 5940000000011 best-before 2027-06-30"},
        ReadCase{"expiry_date_and_time_7003", QStringLiteral("(01)05940000000011(7003)2712311430"),
                 "label 5940000000011 expiry 2027-12-31"},
        ReadCase{"expiry_time_that_is_none", QStringLiteral("(01)05940000000011(7003)2712312460"),
                 "refused: (7003)2712312460 is not a date and time"},
        ReadCase{"expired_is_read_not_refused", QStringLiteral("(01)05940000000011(17)230131"),
                 "label 5940000000011 expiry 2023-01-31"},
        // What scanners send for FNC1 when not the GS character.
        ReadCase{"separator_as_text",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("10ABC<GS>17271231"),
                 "label 5940000000011 lot ABC expiry 2027-12-31", QStringLiteral("<GS>")},
        ReadCase{"separator_as_tilde",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("10ABC~17271231"),
                 "label 5940000000011 lot ABC expiry 2027-12-31", QStringLiteral("~")},
        ReadCase{"separator_as_alt_029",
                 QStringLiteral("0105940000000011") + QStringLiteral("10ABC") + kAltGs + QStringLiteral("17271231"),
                 "label 5940000000011 lot ABC expiry 2027-12-31"},
        // A site's plain code that holds its stand-in, and reads as no label.
        ReadCase{"stand_in_in_a_plain_code", QStringLiteral("RAFT~12"), "typed RAFT~12", QStringLiteral("~")},
        ReadCase{"aztec_identifier_with_a_letter", QStringLiteral("]zALOC-7"), "typed LOC-7"},
        // AIs of GS1's table that labels carry.
        ReadCase{"ais_of_sectors_and_shipping",
                 QStringLiteral("]C1") + QStringLiteral("0105940000000011") + QStringLiteral("7011270101") + kGs +
                     QStringLiteral("7240PROTO") + kGs + QStringLiteral("710PZN1") + kGs + QStringLiteral("711CIP1") +
                     kGs + QStringLiteral("715NDC1") + kGs + QStringLiteral("4330001500-") + kGs +
                     QStringLiteral("4300ACME") + kGs + QStringLiteral("8030SIG"),
                 "label 5940000000011"},
        ReadCase{"parentheses_with_spaces", QStringLiteral("(01) 05940000000011 (10) L1"),
                 "label 5940000000011 lot L1"},
        // Cartons and variable-measure items: the count, never the weight.
        ReadCase{"carton_gtin", QStringLiteral("(01)15940000000018(10)L1"), "label 15940000000018 lot L1"},
        ReadCase{"variable_measure_counted_by_the_piece", QStringLiteral("(01)95940000000014(30)3(3103)002500"),
                 "label 95940000000014 count 3 net 2.500 kg"}),
    [](const auto& param) { return std::string(param.param.name); });

// Documents of 2024-03-05 in work point PL1: AVZ 1 expects 100 each of Apa
// (its article keeps the GTIN-13 form), Cutie (the GTIN-14 form) and Mic
// (an EAN-8). Branza, sold by weight, has a variable-measure GTIN.
const char* const kCompany = R"sql(
insert into articol values ('Apa', '5940000000011', true), ('Cutie', '05940000000028', true),
  ('Mic', '12345670', true), ('Branza', '95940000000014', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '1', 'Apa', 100), ('2024-03-05', 'AVZ', '1', 'Cutie', 100),
  ('2024-03-05', 'AVZ', '1', 'Mic', 100);
)sql";

// An empty stored string means nothing reaches doc_poz_marfa_tm, and when cue is left out that
// also picks the error sound.
struct ScanCase {
    const char* name;
    QString code;              // as the scanner types it, separators included
    int box;                   // the quantity box
    const char* stored;        // cod_bare|cant on the server, or empty
    const char* grid;          // the grid row it shows, or empty
    const char* said;          // in the label under the box
    const char* cue = nullptr; // the last sound; left out: OK when stored, the error sound when not
};
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class Gs1ScanTest : public ::testing::TestWithParam<ScanCase> {};

// Types a code as a keyboard-wedge scanner does, a key for each character:
// the separator is Ctrl+]; a character no key of the layout has (the ↔ of
// Alt+029) comes as its text alone.
void typeCode(QWidget* box, const QString& code)
{
    // Each character is sent on its own, as a scanner's keystrokes arrive.
    for (const QChar ch : code) {
        // Ctrl+] carries the separator as its text, which is how a wedge scanner types FNC1.
        if (ch == gs1::kSeparator)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_BracketRight, QString(ch), Qt::ControlModifier);
        else if (ch.unicode() > 127)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        else
            QTest::keyClicks(box, QString(ch));
    }
}

// AVZ 1 of kCompany (and what moreSql adds) on the scanning screen, made
// the active window, the sounds it plays recorded in played.
TmScaneazaWMS& openDocumentOne(AppFixture& f, QStringList& played, const QString& moreSql = {})
{
    // moreSql is appended to the same statement, so the extra articles exist before the screen
    // opens.
    f.company.exec(QString::fromUtf8(kCompany) + moreSql);
    f.targetCompany();
    // The recording player replaces the app's player before the screen opens, so every sound from
    // the first scan on lands in played.
    f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    EXPECT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";
    return screen;
}

// A scan as the operator makes it: the quantity typed into its box when
// not 1, then the code and Enter. Nothing waits for its outcome.
void scan(TmScaneazaWMS& screen, const QString& code, int box = 1)
{
    // selectAll first, so the typed number replaces what the box held instead of being appended to
    // it; Return then commits it.
    if (box != 1) {
        screen.NumberBox1->selectAll();
        QTest::keyClicks(screen.NumberBox1, QString::number(box));
        QTest::keyClick(screen.NumberBox1, Qt::Key_Return);
    }
    typeCode(screen.Edit1, code);
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
}

bool outcomesTold(AppFixture& f, int ms = 20'000)
{
    // Waits at most 20 seconds by default for the app's scans to report quiet; returns false if
    // they do not.
    return QTest::qWaitFor([&] { return f.app().scans.quiet(); }, ms);
}

// cod_bare|cant of the rows stored, in the order they were stored.
QString storedRows(const AppFixture& f)
{
    // Ordering by the length of id_tranz and then by id_tranz sorts numeric ids as numbers even
    // though they are text: 9 comes before 10 because it is shorter.
    return f.company.scalar(QStringLiteral(
        "select string_agg(cod_bare || '|' || cant, ',' order by length(id_tranz), id_tranz) from doc_poz_marfa_tm"));
}

TEST_P(Gs1ScanTest, WhatReachesTheServerTheGridTheSoundAndTheLabel)
{
    const ScanCase& c = GetParam();
    AppFixture f;
    QStringList played;
    f.app().dmCon.glUser = QStringLiteral("Ana");
    TmScaneazaWMS& screen = openDocumentOne(f, played);

    scan(screen, c.code, c.box);
    ASSERT_TRUE(outcomesTold(f));

    // The box must be empty whether or not the scan was stored.
    EXPECT_EQ(screen.Edit1->text(), QString()) << "the box is emptied either way";
    EXPECT_EQ(storedRows(f), QString::fromUtf8(c.stored));
    // An empty grid field skips the grid check.
    if (*c.grid) {
        EXPECT_TRUE(gridRows(screen).contains(QString::fromUtf8(c.grid))) << gridRows(screen).join(' ').toStdString();
    }
    // Without an explicit cue, a stored row expects the OK sound and no row the error sound; the
    // expired cases name the attention sound even though they store a row.
    const char* const cue = c.cue ? c.cue : *c.stored ? "beepOK.mp3" : "beepERR.mp3";
    EXPECT_EQ(soundNames(played).last(), QString::fromLatin1(cue));
    // said is matched as a substring, so an empty said always passes.
    EXPECT_TRUE(screen.Label2->text().contains(QString::fromUtf8(c.said))) << screen.Label2->text().toStdString();
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// A DataMatrix code with a 20-character serial, a 13-character lot and an expiry, so nothing in a
// long code may be cut off.
const QString kLongDataMatrix = QStringLiteral("]d20105940000000011") + QStringLiteral("21ABCDEFGHIJ0123456789") + kGs +
                                QStringLiteral("10LOT1234567890") + kGs + QStringLiteral("17271231");

// Worked quantities: DataBar's box 3 times its (30) count 5 stores 15, in Mic's 8-digit form;
// parentheses' box 2 times (30) 12 stores 24. A label whose GTIN no article holds stores that GTIN
// with no article in the grid, and a plain code is stored as typed with the box's quantity.
INSTANTIATE_TEST_SUITE_P(
    Codes, Gs1ScanTest,
    ::testing::Values(
        ScanCase{"GS1_128_contents_count",
                 QStringLiteral("]C10205940000000011") + QStringLiteral("3712") + kGs + QStringLiteral("10LOT42"), 1,
                 "5940000000011|12", "Apa|100|12", "GS1 label: 12 of GTIN 05940000000011 (contents).\nlot LOT42."},
        ScanCase{"DataMatrix_serial",
                 QStringLiteral("]d20105940000000011") + QStringLiteral("17271231") + QStringLiteral("10LOT7") + kGs +
                     QStringLiteral("21SN1"),
                 2, "5940000000011|2", "Apa|100|2", "lot LOT7, expiry"},
        ScanCase{"QR_fourteen_digit_article", QStringLiteral("]Q30105940000000028"), 1, "05940000000028|1",
                 "Cutie|100|1", "GTIN 05940000000028"},
        ScanCase{"DataBar_eight_digit_count", QStringLiteral("]e00100000012345670") + QStringLiteral("3005"), 3,
                 "12345670|15", "Mic|100|15", "15 of GTIN 00000012345670"},
        ScanCase{"separator_without_identifier",
                 QStringLiteral("010594000000001110ABC") + kGs + QStringLiteral("17271231"), 1, "5940000000011|1",
                 "Apa|100|1", "lot ABC"},
        ScanCase{"separator_missing", QStringLiteral("]C1010594000000001110ABC17271231"), 1, "", "",
                 "set the scanner to send the GS1 separator"},
        ScanCase{"parentheses", QStringLiteral("(01)05940000000011(30)12"), 2, "5940000000011|24", "Apa|100|24",
                 "24 of GTIN"},
        ScanCase{"bad_check_digit", QStringLiteral("(01)05940000000012"), 1, "", "", "The check digit of (01)"},
        ScanCase{"bare_bad_check_digit_as_typed", QStringLiteral("0105940000000012"), 1, "0105940000000012|1", "||1",
                 ""},
        ScanCase{"expired", QStringLiteral("(01)05940000000011(17)230131"), 1, "5940000000011|1", "Apa|100|1",
                 "Expired: the expiry date", "beepAtentie.wav"},
        ScanCase{"best_before_passed", QStringLiteral("(01)05940000000011(15)230131(10)L9"), 1, "5940000000011|1",
                 "Apa|100|1", "lot L9, best before", "beepAtentie.wav"},
        ScanCase{"carton_gtin_no_article_has", QStringLiteral("(01)15940000000018"), 1, "15940000000018|1", "||1",
                 "No article has this carton's GTIN, 15940000000018", "beepAtentie.wav"},
        ScanCase{"variable_measure_counted_not_weighed", QStringLiteral("(01)95940000000014(3103)001250"), 2,
                 "95940000000014|2", "Branza||2", "net weight 1.250 kg"},
        ScanCase{"pallet_gross_weight", QStringLiteral("(00)359410000000000019(02)05940000000011(37)48(3301)008125"), 1,
                 "5940000000011|48", "Apa|100|48", "gross weight 812.5 kg"},
        ScanCase{"pairing_refused", QStringLiteral("(01)05940000000011(37)12"), 1, "", "",
                 "(01) and (37) cannot stand together"},
        ScanCase{"ean13_with_its_identifier", QStringLiteral("]E05940000000011"), 1, "5940000000011|1", "Apa|100|1",
                 ""},
        ScanCase{"pallet_only", QStringLiteral("]C1") + QStringLiteral("00059400000000000011"), 1, "", "",
                 "names no article"},
        ScanCase{"long_DataMatrix", kLongDataMatrix, 1, "5940000000011|1", "Apa|100|1", "serial ABCDEFGHIJ0123456789"},
        ScanCase{"no_article_has_it", QStringLiteral("(01)05949999999993"), 1, "5949999999993|1", "", "GS1 label"},
        ScanCase{"EAN13_as_typed", QStringLiteral("5940000000011"), 1, "5940000000011|1", "Apa|100|1", ""},
        ScanCase{"EAN8_as_typed", QStringLiteral("12345670"), 1, "12345670|1", "Mic|100|1", ""},
        ScanCase{"Code128_as_typed", QStringLiteral("ABC-123/x"), 1, "ABC-123/x|1", "||1", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Gs1SettingTest, ASiteThatTurnsGs1OffStoresEveryCodeAsTyped)
{
    // With gs1=0 nothing is read as GS1, so even a parenthesised label is stored as its literal
    // text with quantity 1.
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\ngs1=0\n")});
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    ASSERT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";
    // Typed straight into the box, since no separator is involved.
    QTest::keyClicks(screen.Edit1, QStringLiteral("(01)05940000000011(30)12"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet(); }, 20'000));
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(cod_bare || '|' || cant, ',') from doc_poz_marfa_tm")),
              QStringLiteral("(01)05940000000011(30)12|1"));
}

TEST(Gs1SettingTest, ASiteThatRefusesExpiredCartonsTakesNoneAndSaysWhy)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\nrefuseExpired=1\n")});
    QStringList played;
    TmScaneazaWMS& screen = openDocumentOne(f, played);
    // Two codes are out of date, one by expiry (17) and one by best-before (15), and the third is
    // within its dates; only the third may be stored.
    for (const char* code :
         {"(01)05940000000011(17)230131", "(02)05940000000011(37)12(15)230131", "(01)05940000000011(17)401231"}) {
        scan(screen, QString::fromLatin1(code));
        ASSERT_TRUE(outcomesTold(f));
        if (QByteArray(code).endsWith("230131")) {
            EXPECT_TRUE(screen.Label2->text().startsWith(QStringLiteral("Not taken: this carton")))
                << screen.Label2->text().toStdString();
        }
    }
    EXPECT_EQ(storedRows(f), QStringLiteral("5940000000011|1")) << "only the carton within its dates";
    // With refuseExpired set, each refusal plays the error sound, where an expired label would
    // otherwise be stored with the attention sound.
    EXPECT_EQ(soundNames(played), (QStringList{"beepERR.mp3", "beepERR.mp3", "beepOK.mp3"}));
}

// A site's own code that happens to read as a GS1 label is stored as typed,
// with the quantity typed, when an article holds it exactly so; a label no
// article holds so is stored as its GTIN.
TEST(Gs1AsTypedTest, ACodeAnArticleHoldsAsTypedIsStoredAsTypedBeforeAnyGs1Reading)
{
    AppFixture f;
    QStringList played;
    TmScaneazaWMS& screen =
        openDocumentOne(f, played,
                        QStringLiteral("insert into articol values ('Propriu', '0100000000000017', true), "
                                       "('Propriu cu numar', '01000000000000173005', true);"));
    // Stored as typed with quantity 3, because an article holds this exact code.
    scan(screen, QStringLiteral("0100000000000017"), 3);
    scan(screen, QStringLiteral("01000000000000173005"), 2); // read as GS1 it would count 5 for each in the box
    scan(screen, QStringLiteral("]C10100000000000017"));     // the identifier is the scanner's, not the code's
    scan(screen, QStringLiteral("0105940000000011"));        // no article holds it as typed
    ASSERT_TRUE(outcomesTold(f));
    // The third scan, once the identifier is stripped, matches Propriu's code as typed and takes
    // the box's 1. The fourth matches no article as typed, so it is read as a label and stored in
    // the 13-digit form Apa holds.
    EXPECT_EQ(storedRows(f),
              QStringLiteral("0100000000000017|3,01000000000000173005|2,0100000000000017|1,5940000000011|1"));
    EXPECT_EQ(soundNames(played), QStringList(4, QStringLiteral("beepOK.mp3")));
    // The journal keeps what the server stored, for an undoing to reverse.
    QStringList kept;
    // The journal is keyed by server, company and document, and lists newest first, so it reads in
    // the reverse order of storedRows.
    for (const JournalScan& journalScan :
         f.app().scans.scansOfDocument({f.appServer().host, f.appServer().port, f.company.name()},
                                       {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")}))
        kept << journalScan.barcode + QLatin1Char('|') + QString::number(journalScan.quantity);
    EXPECT_EQ(kept.join(','),
              QStringLiteral("5940000000011|1,0100000000000017|1,01000000000000173005|2,0100000000000017|3"));
    // What was said when it was taken was the label's count: the screen
    // says what was stored instead.
    scan(screen, QStringLiteral("01000000000000173005"), 2);
    ASSERT_TRUE(outcomesTold(f));
    EXPECT_EQ(screen.Label2->text(),
              QStringLiteral("Stored as typed: an article has the code 01000000000000173005 itself; quantity 2."));
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// A scanner set to send "<GS>" for FNC1 types labels and plain codes back to
// back, as fast as keystrokes go, with Alt+029's ↔ in one: every code is
// taken as it comes, and each stored once, in its order, as its label says.
TEST(Gs1ScannerSpeedTest, LabelsWithASeparatorSubstituteTypedBackToBackAreEachStoredOnceInTheirOrder)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\ngs1Separator=<GS>\n")});
    QStringList played;
    TmScaneazaWMS& screen = openDocumentOne(f, played);
    // One round of five codes: a carton counting 12, a 14-digit article with an expiry, an EAN-13
    // with its identifier, a bare label whose lot ends at ↔ with a count of 4, and a plain Code
    // 128 code.
    const std::pair<QString, const char*> round[] = {
        {QStringLiteral("]C10205940000000011") + QStringLiteral("3712<GS>10L1<GS>15280630"), "5940000000011|12"},
        {QStringLiteral("]d20105940000000028") + QStringLiteral("10L2<GS>17280630"), "05940000000028|1"},
        {QStringLiteral("]E05940000000011"), "5940000000011|1"},
        {QStringLiteral("0100000012345670") + QStringLiteral("10L3") + QString(QChar(0x2194)) + QStringLiteral("3004"),
         "12345670|4"},
        {QStringLiteral("]C0ABC-123"), "ABC-123|1"},
    };
    QStringList stored;
    // Ten rounds, fifty scans, with no waiting between them; each must leave the box empty at once
    // so the next keystrokes start a new code.
    for (int i = 0; i < 10; ++i) {
        for (const auto& [code, row] : round) {
            scan(screen, code);
            EXPECT_TRUE(screen.Edit1->text().isEmpty());
            stored << QString::fromLatin1(row);
        }
    }
    // A longer wait, 60 seconds, for fifty outcomes.
    ASSERT_TRUE(outcomesTold(f, 60'000));
    EXPECT_EQ(storedRows(f), stored.join(','));
    EXPECT_EQ(soundNames(played), QStringList(stored.size(), QStringLiteral("beepOK.mp3")));
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// A scanner that presses a function key for FNC1: the key types the separator.
TEST(Gs1SettingTest, AFunctionKeyNamedForTheSeparatorTypesIt)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\ngs1Separator=F8\n")});
    QStringList played;
    TmScaneazaWMS& screen = openDocumentOne(f, played);
    QTest::keyClicks(screen.Edit1, QStringLiteral("]C1010594000000001110ABC"));
    // With gs1Separator=F8, pressing F8 puts the separator into the box, which ends lot ABC before
    // (17).
    QTest::keyClick(screen.Edit1, Qt::Key_F8);
    QTest::keyClicks(screen.Edit1, QStringLiteral("17280630"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(outcomesTold(f));
    EXPECT_EQ(storedRows(f), QStringLiteral("5940000000011|1"));
    EXPECT_TRUE(screen.Label2->text().contains(QStringLiteral("lot ABC, expiry")))
        << screen.Label2->text().toStdString();
}

// The document's scans (F2) list what each label said beside its article.
TEST(Gs1ScansListTest, ShowsWhatEachLabelSaid)
{
    AppFixture f;
    QStringList played;
    TmScaneazaWMS& screen = openDocumentOne(f, played);
    for (const char* code :
         {"(02)05940000000011(37)12(15)280630(10)L1", "(00)359410000000000019(01)05940000000028(21)S9", "12345670"})
        scan(screen, QString::fromLatin1(code));
    ASSERT_TRUE(outcomesTold(f));
    // F2 opens the document's scan list; column 5 holds what each label said.
    QTest::keyClick(&screen, Qt::Key_F2);
    const QTableWidget& list = *screen.mScanariDoc->tabelScanari;
    ASSERT_EQ(list.rowCount(), 3);
    const auto said = [&](int row) { return list.item(row, 5)->text(); };
    EXPECT_EQ(said(0), QString()) << "newest first: a plain code says nothing";
    EXPECT_EQ(said(1), QStringLiteral("serial S9, pallet 359410000000000019"));
    EXPECT_TRUE(said(2).startsWith(QStringLiteral("lot L1, best before "))) << said(2).toStdString();
    // reject closes the list dialog before the test ends.
    screen.mScanariDoc->reject();
}

// Labels scanned back to back in a dead zone wait on the terminal as
// labels, and once the link is back each is stored in its article's form,
// the form the journal then holds (an undoing reverses that one).
TEST(Gs1OfflineTest, LabelsScannedOfflineAreStoredInTheirArticlesFormOnceTheLinkIsBack)
{
    // Short response and retry times, so the app goes offline within the 10-second wait below and
    // comes back quickly after restore.
    AppFixture f({.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n")});
    // The proxy carries only the app's own connection, whose port is switched to it below, while
    // f.company keeps reaching the server directly.
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    f.app().dmCon.conNuv.setPort(link.port());
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    ASSERT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";

    // Black-holed before any scan, so none of the three reaches the server while the box still
    // empties after each.
    link.blackHole();
    for (const char* code : {"(01)05940000000028(30)6", "(02)05940000000011(37)12", "(01)05940000000028"}) {
        QTest::keyClicks(screen.Edit1, QString::fromLatin1(code));
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        ASSERT_EQ(screen.Edit1->text(), QString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.offline(); }, 10'000));
    // Nothing is stored while the link is held, even though all three scans were taken on the
    // terminal.
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 0);

    link.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet() && !f.app().scans.offline(); }, 20'000));
    // Each is stored in its article's form: Cutie's 14-digit GTIN, Apa's 13-digit one, with
    // quantities 6, 12 and 1.
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(cod_bare || '|' || cant, ',' order by "
                                              "length(id_tranz), id_tranz) from doc_poz_marfa_tm")),
              QStringLiteral("05940000000028|6,5940000000011|12,05940000000028|1"));
    QStringList kept;
    // The journal is keyed by the address the app used, with the proxy's port, not the server's
    // own.
    for (const JournalScan& scan :
         f.app().scans.scansOfDocument({f.appServer().host, link.port(), f.company.name()},
                                       {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")}))
        kept << scan.barcode;
    EXPECT_EQ(kept.join(','), QStringLiteral("05940000000028,5940000000011,05940000000028"));
}

} // namespace
