#pragma once

#include "scan/ScanSession.h"

#include <QDialog>

class ConfirmEdit;
class DataGrid;
class DocumentScans;
class ErrorHandler;
class NumberBox;
class QLabel;
class QPushButton;
class ScanQueue;
class TdmCon;
class TmProc;

// Scanning goods into one document: the panels of its session. Enter in the
// barcode box makes a scan of the session; what the session reports is
// shown in words and heard in the cues it names, and the grid shows its
// reconciliation model. The screen decides nothing itself.
class TmScaneazaWMS : public QDialog {
    Q_OBJECT
public:
    // title: the terminal identifier stored with each scan.
    TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, TmProc& mProc, ScanQueue& scans, QString title,
                  ScanningRules rules);

    ScanSession& session() { return session_; }

    // True once this visit has closed the document.
    bool pRezolvat = false;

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
    // The journal's news: scans waiting or being checked, refusals to see.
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
    // The current line's locations, where the grid's scroll hides them.
    QLabel* lblLocMag;

    void FormCreate();
    void FormShow();
    void Edit1Validate(const QString& text);
    void Button1Click();
    void NumberBox1Change();
    void Button2Click();
    void ButtonTerminareScanareClick();
    void ButtonVazutClick();
    void ButtonScanariClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanels();
    void connectSession();
    void showScanning();
    void showComplete();
    void say(const QString& words);
    void sayBelow(const QString& words);
    void tell(const ScanReport& report);
    QString keptWords() const;
    void showJournal();
    int barcodeGlimpseWidth() const;
    void fitColumns();
    void showLocations();

    const ErrorHandler& errors_;
    TmProc& mProc_;
    ScanSession session_;
    int scrolled_ = 0;    // the grid's scroll position while others' scans are read in
    bool tinted_ = false; // rows had the waiting tint when last drawn
};
