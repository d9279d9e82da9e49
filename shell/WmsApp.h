#pragma once

#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "locations/u_mLocatiiMagArt.h"
#include "platform/DeploymentSettings.h"
#include "platform/Language.h"
#include "platform/ui/ErrorBox.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mMenuWmsKT.h"

#include <QString>
#include <QStringList>

// Where this run of the client finds its files, and what it runs on.
struct AppEnvironment {
    QString executablePath;
    QStringList settingsFiles; // where the deployment settings may be, the first that exists wins
    QString homeFolder;        // the user's home data folder: remembered login, sounds
    QString journalFolder;     // where the scan journal is: a local folder, never a roaming one; empty: homeFolder
    bool windows = false;

    // The environment of this process.
    static AppEnvironment ofProcess();
};

// Owns the two modules and six screens: creates them once, in the order of
// the start-up table below, and keeps them until the end. Each receives only
// what it uses. A screen that opens a screen created after it gets a
// reference it must not touch before a click (the menu, the document list).
class WmsApp {
public:
    explicit WmsApp(AppEnvironment environment);
    WmsApp(const WmsApp&) = delete;
    WmsApp& operator=(const WmsApp&) = delete;

    const AppEnvironment& environment() const { return environment_; }
    const DeploymentSettings& settings() const { return settings_; }
    const Language& language() const { return language_; }
    const QString& title() const { return title_; }
    const ErrorHandler& errors() const { return errors_; }
    ErrorHandler& errors() { return errors_; }

private:
    const AppEnvironment environment_;
    const DeploymentSettings settings_;
    const Language language_; // before anything that writes a text
    const QString title_;
    ErrorHandler errors_;

public:
    TdmCon dmCon;
    TdmWMS dmWMS;
    ScanQueue scans;
    TmMenuWmsKT mMenuWmsKT;
    TmDocActiveWMS mDocActiveWMS;
    TmLocatiiMagArt mLocatiiMagArt;
    TmLogin mLogin;
    TmProc mProc;
    TmScaneazaWMS mScaneazaWMS;
};
