#pragma once

#include <QWidget>

class ErrorHandler;
class QLabel;
class QPushButton;
class ScanQueue;
class TdmCon;
class TdmWMS;
class TmDocActiveWMS;
class TmLocatiiMagArt;
class TmLogin;

// The main window: "Login" first, then the two work functions.
class TmMenuWmsKT : public QWidget {
    Q_OBJECT
public:
    // The three screens it opens are created after it; it only keeps them
    // until a click needs one.
    TmMenuWmsKT(const ErrorHandler& errors, const QString& makerAddress, const TdmCon& dmCon, TdmWMS& dmWMS,
                ScanQueue& scans, TmDocActiveWMS& mDocActiveWMS, TmLocatiiMagArt& mLocatiiMagArt, TmLogin& mLogin);

    QWidget* Layout1;
    QPushButton* ButtonLogin;
    QLabel* Label1;
    QWidget* Layout2;
    QPushButton* ButtonDocDeScanat;
    QLabel* Label2;
    QPushButton* ButtonLocatiiArticole;
    // What the scan journal holds: scans waiting, outcomes not yet seen.
    QLabel* lblJurnal;

    void FormCreate();
    void ButtonLoginClick();
    void ButtonDocDeScanatClick();
    void ButtonLocatiiArticoleClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loginClosed(int result);
    void showJournal();

    const ErrorHandler& errors_;
    const TdmCon& dmCon_;
    TdmWMS& dmWMS_;
    ScanQueue& scans_;
    TmDocActiveWMS& mDocActiveWMS_;
    TmLocatiiMagArt& mLocatiiMagArt_;
    TmLogin& mLogin_;
};
