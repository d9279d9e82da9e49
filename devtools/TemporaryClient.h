#pragma once

#include "devtools/Recorders.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class WmsApp;

namespace devtools {

// A whole client in a folder of its own, gone with it: mwmskt.ini holds the
// settings given, the home folder the three sound files (empty, so none is
// fetched), and error boxes are recorded instead of shown.
class TemporaryClient {
public:
    struct Options {
        QString settings; // the text of mwmskt.ini
        QString executableName = QStringLiteral("mWmsKT");
        bool windows = false;
        bool soundFiles = true;
        // Where the scan journal is kept; empty: the home folder. A client
        // started again on the same folder finds the journal it left.
        QString journalFolder;
    };

    explicit TemporaryClient(const Options& options);
    ~TemporaryClient();
    TemporaryClient(const TemporaryClient&) = delete;
    TemporaryClient& operator=(const TemporaryClient&) = delete;

    WmsApp& app() { return *app_; }
    const QStringList& errors() const { return recorder_->messages; }
    QStringList& errors() { return recorder_->messages; }
    QString folder() const { return dir_.path(); }
    QString home(const QString& file = {}) const { return dir_.filePath(QStringLiteral("home/") + file); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<WmsApp> app_;
    ErrorRecorder* recorder_ = nullptr; // owned by the application's error handler
};

} // namespace devtools
