#pragma once

#include "platform/db/SqlStatement.h"
#include "scan/ScanJournal.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;
class ScanQueue;
class ScanSession;
struct ServerAnswer;

// Who scanned what on one document: this terminal's own scans from its
// journal, newest first, with what became of each; beside them, per
// operator, what the server holds. An operator's own stored scan can be
// undone from here, after a confirmation.
class DocumentScans : public QDialog {
    Q_OBJECT
public:
    // connection: whose parameter rules the totals' statement follows; the
    // statement itself goes through the scan queue, never blocking.
    DocumentScans(ScanQueue& scans, db::Connection& connection, QWidget* parent);

    // Fills the lists for the session's document; the server's totals
    // follow. Undoing goes through the session.
    void load(ScanSession& session);

    QLabel* lblTitlu;
    QTableWidget* tabelScanari;
    QPushButton* ButtonAnuleaza;
    QWidget* LayoutConfirmare;
    QLabel* lblConfirmare;
    QPushButton* ButtonDa;
    QPushButton* ButtonNu;
    QLabel* lblOperatori;
    QTableWidget* tabelOperatori;
    QLabel* lblStare;
    QPushButton* ButtonInchide;

private:
    void buildPanels();
    void showJournal();
    void askTotals();
    void totalsAnswered(const ServerAnswer& answer);
    void scanSettled(const JournalScan& scan);
    const JournalScan* selectedScan() const;
    // The undoing of the scan that stands (taken, not refused), if any.
    const JournalScan* undoingOf(const JournalScan& scan) const;
    bool canUndo(const JournalScan& scan) const;
    QString outcomeOf(const JournalScan& scan) const;
    void selectionChanged();
    void askToUndo();
    void undoSelected();

    ScanQueue& scans_;
    db::SqlStatement totals_;
    ScanSession* session_ = nullptr;
    std::vector<JournalScan> journal_; // as listed, row by row
    int totalsRequest_ = 0;
};
