#pragma once

#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"
#include "scan/ScanJournal.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <vector>

class ConfirmEdit;
class DataGrid;
class DocumentScans;
class ErrorHandler;
class NumberBox;
class QLabel;
class QPushButton;
class ScanQueue;
struct GridRead;
class TdmCon;
class TdmWMS;
class TmProc;

// What a site allows on the scanning screen.
struct ScanningRules {
    bool undo = true; // an operator may undo a scan of theirs
    bool gs1 = true;  // GS1 labels are read for their article and count
};

// Scanning goods into one document: each barcode entered becomes a scan in
// the terminal's journal at once, and then one row of doc_poz_marfa_tm,
// sent by the scan queue; the screen shows and sounds what became of it,
// and the reconciliation of the document as the server has it.
class TmScaneazaWMS : public QDialog {
    Q_OBJECT
public:
    // title: the terminal identifier stored with each scan.
    TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, const TdmWMS& dmWMS, TmProc& mProc, ScanQueue& scans,
                  QString title, ScanningRules rules);

    // Set by the document list before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    bool pRezolvat = false;
    bool vSeOpresteScanarea = false;

    db::Query dsViewScanareStoc;
    db::SqlStatement PgSQL1;
    db::SqlStatement PgSQL2;

    QWidget* Layout0;
    QLabel* Label1;
    // Who scanned what on this document, and undo (F2).
    QPushButton* ButtonScanari;
    DocumentScans* mScanariDoc;
    QWidget* Layout1;
    NumberBox* NumberBox1;
    ConfirmEdit* Edit1;
    QPushButton* Button1;
    QLabel* Label2;
    // The journal's news: scans waiting for the network, refusals to see.
    QWidget* LayoutJurnal;
    QLabel* lblAsteapta;
    QLabel* lblRefuzuri;
    QPushButton* ButtonVazut;
    QWidget* LayoutTerminareScanare;
    QPushButton* ButtonTerminareScanare;
    QWidget* LayoutMarcheazaListat;
    QPushButton* Button2;
    QLabel* Label3;
    QWidget* LayoutScanari;
    DataGrid* StringGrid1;

    void FormCreate();
    void FormShow();
    void Edit1Validate(const QString& text);
    void Button1Click();
    void NumberBox1Change();
    void Button2Click();
    void ButtonTerminareScanareClick();
    void ButtonVazutClick();
    void ButtonScanariClick();
    // Takes the undoing of one of the operator's stored scans: a scan of the
    // negated quantity. The words when it cannot be taken, else empty.
    QString undoScan(const JournalScan& scan);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void declareQueries();
    void buildPanels();
    void showScanInputOnly();
    bool totalsEqual() const;
    void recordScan(const QString& barcode);
    void refuseAloud(const QString& message);
    // The cue and the words of a scan kept on the terminal for later.
    void sayKept();
    void scanSettled(const JournalScan& scan);
    void gridRead(const GridRead& read);
    // Loads others' scans keeping the operator's row and scroll position.
    void loadKeepingPlace(const db::Result& rows);
    QString articleOf(const QString& barcode) const;
    void linkChanged();
    void showJournal();
    // What holds this document's scans back, if anything, in words.
    QString journalLine(int waiting) const;
    void tellEarlierOutcomes();
    // A damaged journal was set aside: said once, with the error's sound.
    void tellJournalSetAside();
    int unsettledScans() const;
    // Why the document cannot be closed yet; empty when it can.
    QString unsettledRefusal() const;
    bool isOnScreen(const JournalScan& scan) const;
    ScanServer server() const;
    DocumentKey document() const;
    QBrush rowTint(int row) const;
    bool blindDocument() const;

    const ErrorHandler& errors_;
    const TdmCon& dmCon_;
    const TdmWMS& dmWMS_;
    TmProc& mProc_;
    ScanQueue& scans_;
    const QString title_;
    const ScanningRules rules_;

    // This document's scans not yet known stored or refused, by barcode.
    std::vector<UnsettledBarcode> unsettled_;
    qint64 firstScan_ = 0; // the first and last scans taken in this visit
    qint64 lastScan_ = 0;
    QString lastStoredBarcode_; // the row the grid shows current once read
    bool heldBack_ = false;     // the scans were held back when last told
};
