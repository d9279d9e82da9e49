#include "devtools/ScanningTerminal.h"

#include "data/u_dmCon.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mProc.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace devtools {

namespace {

// The screen's own words (scan/u_mScaneazaWMS.cpp), as the operator reads them.
const QString kStoredAfterDrop = QStringLiteral("The connection dropped, but the scan was stored.");
const QString kNotStoredAfterDrop = QStringLiteral("The connection dropped and the scan was not stored");
const QRegularExpression kNotKnown(QStringLiteral("^Whether the scan of .* was stored is not known"));
// A note about an earlier scan the server could not be asked about.
const QRegularExpression kEarlierScan(QStringLiteral("^Earlier scan of (\\S+)(?: \\(.*\\))?: (not )?stored"));

void requireNoErrors(const QStringList& errors, const char* doing)
{
    if (!errors.isEmpty())
        throw std::runtime_error(std::string(doing) + ": " + errors.join(QLatin1Char('\n')).toStdString());
}

QString soundName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// What the scan itself came to, from the first sound and the message lines
// about it (not those about earlier scans).
ScanOutcome outcomeShown(const QStringList& sounds, const QString& ownMessage)
{
    if (sounds.isEmpty())
        throw std::runtime_error("the screen played no sound for the scan: " + ownMessage.toStdString());
    if (soundName(sounds.first()) == QLatin1String("beepOK.mp3"))
        return ownMessage.contains(kStoredAfterDrop) ? ScanOutcome::InDoubtStored : ScanOutcome::Stored;
    if (ownMessage.contains(kNotStoredAfterDrop))
        return ScanOutcome::InDoubtNotStored;
    for (const QString& line : ownMessage.split(QLatin1Char('\n'))) {
        if (kNotKnown.match(line).hasMatch())
            return ScanOutcome::NotKnown;
    }
    return ScanOutcome::Refused;
}

QString settingsOf(const db::ConnectionSettings& company)
{
    return QStringLiteral("[database]\npassword=%1\ncompanyHost=%2\ncompanyPort=%3\ncompanyDatabase=%4\n"
                          "responseTimeoutSeconds=%5\n")
        .arg(company.password, company.host)
        .arg(company.port)
        .arg(company.database)
        .arg(std::max(1, company.responseTimeoutMs / 1000));
}

} // namespace

ScanningTerminal::ScanningTerminal(const Target& target) : client_({.settings = settingsOf(target.company)})
{
    client_.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played_);
    // As a login leaves them.
    client_.app().dmCon.glUser = target.operatorCode;
    client_.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(target.workPoint);
    openDocument(target.document);
}

ScanningTerminal::~ScanningTerminal() = default;

TmScaneazaWMS& ScanningTerminal::screen()
{
    return client_.app().mScaneazaWMS;
}

void ScanningTerminal::openDocument(const QString& number)
{
    TmDocActiveWMS& list = client_.app().mDocActiveWMS;
    list.show();
    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    requireNoErrors(client_.errors(), "searching the documents");
    if (!client_.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), number))
        throw std::runtime_error("document " + number.toStdString() + " is not in the list");
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    requireNoErrors(client_.errors(), "opening the document");
    if (!screen().isVisible())
        throw std::runtime_error("the scanning screen did not open");
    // Keys reach the focused box only in the active window.
    QApplication::setActiveWindow(&screen());
    if (!QTest::qWaitForWindowActive(&screen()))
        throw std::runtime_error("the scanning screen did not become active");
}

std::vector<ScanLine> ScanningTerminal::scan(const QString& barcode, double quantity)
{
    TmScaneazaWMS& s = screen();
    if (s.NumberBox1->value() != quantity) {
        s.NumberBox1->selectAll();
        QTest::keyClicks(s.NumberBox1, QString::number(quantity));
        QTest::keyClick(s.NumberBox1, Qt::Key_Return);
    }
    s.Edit1->setFocus();
    s.Edit1->selectAll(); // a barcode left in the box by a failure is typed over
    QTest::keyClicks(s.Edit1, barcode);
    played_.clear();
    client_.errors().clear();

    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(s.Edit1, Qt::Key_Return);
    const double ms = double(timer.nsecsElapsed()) / 1e6;

    if (!client_.errors().isEmpty())
        return {{barcode, ScanOutcome::Refused, ms, client_.errors().join(QLatin1Char('\n'))}};
    QStringList own;
    std::vector<ScanLine> notes;
    for (const QString& line : s.Label2->text().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch earlier = kEarlierScan.match(line);
        if (earlier.hasMatch())
            notes.push_back({earlier.captured(1),
                             earlier.captured(2).isEmpty() ? ScanOutcome::LaterStored : ScanOutcome::LaterNotStored, -1,
                             line});
        else
            own << line;
    }
    const QString message = own.join(QLatin1Char('\n'));
    std::vector<ScanLine> lines{{barcode, outcomeShown(played_, message), ms, message}};
    lines.insert(lines.end(), notes.begin(), notes.end());
    return lines;
}

} // namespace devtools
