#pragma once

#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <vector>

class ConfirmEdit;
class DataGrid;
class ErrorHandler;
class NumberBox;
class QLabel;
class QPushButton;
class TdmCon;
class TdmWMS;
class TmProc;

// Scanning goods into one document: each barcode entered becomes one row of
// doc_poz_marfa_tm, and the reconciliation of the document is shown again.
class TmScaneazaWMS : public QDialog {
    Q_OBJECT
public:
    // title: the terminal identifier stored with each scan.
    TmScaneazaWMS(const ErrorHandler& errors, TdmCon& dmCon, const TdmWMS& dmWMS, TmProc& mProc, QString title);

    // Set by the document list before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    bool pRezolvat = false;
    bool vSeOpresteScanarea = false;

    db::Query dsViewScanareStoc;
    db::Query dsDocPozMarfaTM;
    db::SqlStatement PgSQL1;
    db::SqlStatement PgSQL2;

    QWidget* Layout0;
    QLabel* Label1;
    QWidget* Layout1;
    NumberBox* NumberBox1;
    ConfirmEdit* Edit1;
    QPushButton* Button1;
    QLabel* Label2;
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void declareQueries();
    void buildPanels();
    void showScanInputOnly();
    bool totalsEqual() const;
    void showComplete();
    void recordScan(const QString& barcode);
    std::optional<db::DbError> refreshScans();
    void showStoredScan(const QString& barcode, const QString& note, const std::optional<db::DbError>& refreshError);
    void showFailedScan(const QString& message, const std::optional<db::DbError>& refreshError);
    // Asks the server what became of a scan in doubt and shows it; true when
    // the server answered.
    bool settleScan(const QString& barcode, const db::InDoubtError& failure);
    db::TransactionStatus transactionOutcome(qint64 transactionId, int tries);
    void reportSettledScans();
    QBrush rowTint(int row) const;
    bool blindDocument() const;

    const ErrorHandler& errors_;
    const TdmCon& dmCon_;
    const TdmWMS& dmWMS_;
    TmProc& mProc_;
    const QString title_;

    // Scans whose connection broke before the commit was answered, and which
    // the server could not yet be asked about.
    struct UnsettledScan {
        qint64 transactionId;
        QString barcode;
        QString document;
        QString server; // host:port/database, where the id means something
    };
    std::vector<UnsettledScan> unsettled_;
};
