#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>

// The deployment settings file (an INI file): what a site sets, such as the
// database password and the central host. A missing file or key is not an
// error until something needs it.
class DeploymentSettings {
    Q_DECLARE_TR_FUNCTIONS(DeploymentSettings)

public:
    // Where mwmskt.ini is looked for, in order: beside the executable for a
    // portable install (a folder unpacked anywhere, or on Windows), then in
    // each configuration folder, the user's before the system's (Qt's
    // GenericConfigLocation). An executable under /usr was installed by a
    // package or `make install`: configuration never lives beside it there,
    // and a file in /usr/bin would silently win over /etc/xdg.
    static QStringList searchPath(const QString& executableFolder, const QStringList& configFolders);

    // Reads the first of the candidate files that exists.
    static DeploymentSettings load(const QStringList& candidates);

    // A value that cannot be read (see unreadable()) reads as the fallback.
    QString string(const QString& key, const QString& fallback = {}) const;
    int integer(const QString& key, int fallback) const;
    // Empty when every key is present and readable; otherwise a message
    // naming the first key that is not (or the missing file) for the
    // operator to pass on.
    QString missing(const QStringList& keys) const;
    // Empty unless one of these keys, which may be absent, is written in a
    // way that cannot be read: a message naming the first such key.
    QString unreadable(const QStringList& keys) const;

private:
    QStringList candidates_;
    QString path_; // the file read; empty when none exists
    QMap<QString, QString> values_;
    QStringList unreadable_; // keys whose value the INI format split at unquoted commas
};
