#pragma once

#include "data/RememberedLogin.h"
#include "platform/db/Query.h"

#include <QDialog>

class DeploymentSettings;
class ErrorHandler;
class QLabel;
class QLineEdit;
class QPushButton;
class TdmCon;

// Company, operator and password: finds the company in the registry, points
// the company connection at its database, checks the operator and the
// application, and records the login. Closes with Accepted on success.
class TmLogin : public QDialog {
    Q_OBJECT
public:
    // homeFolder: the remembered login and the sounds; windows: every login
    // requires SSL; title: the application's identity towards the database.
    TmLogin(const ErrorHandler& errors, TdmCon& dmCon, const DeploymentSettings& settings, QString homeFolder,
            bool windows, QString title);

    QLabel* Label1;
    QLineEdit* Edit1; // company
    QLabel* Label2;
    QLineEdit* Edit2; // operator code
    QLineEdit* Edit3; // password, never remembered
    QPushButton* Button1;

    RememberedLogin dsLogin;
    db::Query dsNuvMobil;

    // How long a sound download may go without an answer.
    int soundTimeoutMs = 60000;

    void FormShow();
    void Button1Click();

    // The sound files the scanning screen plays, fetched when missing.
    static const QStringList& soundFiles();

signals:
    // The show steps have run: the sounds are fetched and the form holds the
    // remembered login.
    void formShown();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void runShowSteps();
    QString rememberedLoginPath() const;
    QString downloadMissingSounds();
    void loginSequence();
    void closeLoginQueries();

    const ErrorHandler& errors_;
    TdmCon& dmCon_;
    const DeploymentSettings& settings_;
    const QString homeFolder_;
    const bool windows_;
    const QString title_;
    bool showStepsDue_ = false;
    bool soundsUrlReported_ = false;
};
