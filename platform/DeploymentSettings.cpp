/*
 * Finds and reads the site's INI settings. searchPath() lists the candidate files, and load()
 * reads the first one that exists into a key-to-text map, setting aside keys that the INI reader
 * split into lists. The getters and the missing() and unreadable() checks then answer from that
 * snapshot without reading the file again.
 */
#include "platform/DeploymentSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

QStringList DeploymentSettings::searchPath(const QString& executableFolder, const QStringList& configFolders)
{
    const QString file = QStringLiteral("mwmskt.ini");
    const QString folder = QDir::cleanPath(executableFolder);
    // cleanPath runs first, so /usr/bin/../lib counts as under /usr, while the slash in /usr/
    // keeps a folder such as /usrlocal out. For example, /opt/app yields /opt/app/mwmskt.ini,
    // followed by config/mwmskt/mwmskt.ini for each config folder.
    const bool underUsr = folder == QLatin1String("/usr") || folder.startsWith(QLatin1String("/usr/"));
    QStringList candidates;
    if (!underUsr)
        candidates << QDir(folder).filePath(file);
    for (const QString& config : configFolders)
        candidates << QDir(config).filePath(QStringLiteral("mwmskt/") + file);
    return candidates;
}

DeploymentSettings DeploymentSettings::load(const QStringList& candidates)
{
    DeploymentSettings settings;
    settings.candidates_ = candidates;
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    if (found != candidates.end()) {
        settings.path_ = *found;
        const QSettings ini(settings.path_, QSettings::IniFormat);
        for (const QString& key : ini.allKeys()) {
            const QVariant value = ini.value(key);
            // None of our settings is a list: a value read as one was written
            // with a comma outside quotes, and the spaces around it are lost.
            if (value.typeId() == QMetaType::QStringList) {
                settings.unreadable_ << key;
                continue;
            }
            // Kept as written: spaces inside quotes belong to a password.
            const QString text = value.toString();
            // A blank or whitespace-only value is not stored, so it reads as the fallback and
            // missing() reports it as absent.
            if (!text.trimmed().isEmpty())
                settings.values_.insert(key, text);
        }
    }
    return settings;
}

QString DeploymentSettings::string(const QString& key, const QString& fallback) const
{
    return values_.value(key, fallback);
}

int DeploymentSettings::integer(const QString& key, int fallback) const
{
    bool ok = false;
    const int value = values_.value(key).toInt(&ok);
    // toInt fails on text that is not a whole number and on an absent key, and either case gives
    // the fallback.
    return ok ? value : fallback;
}

QString DeploymentSettings::missing(const QStringList& keys) const
{
    const QString needed = keys.join(QLatin1String(", "));
    if (path_.isEmpty() && candidates_.size() == 1)
        return tr("The settings file %1 does not exist; it must set %2").arg(candidates_.first(), needed);
    if (path_.isEmpty())
        return tr("No settings file found (looked for %1); it must set %2")
            .arg(candidates_.join(QLatin1String(", ")), needed);
    for (const QString& key : keys) {
        // Unreadable is tested first: such keys are never put in values_, so they would otherwise
        // be reported as missing.
        if (const QString problem = unreadable({key}); !problem.isEmpty())
            return problem;
        if (!values_.contains(key))
            return tr("The setting %1 is missing from %2").arg(key, path_);
    }
    return {};
}

QString DeploymentSettings::unreadable(const QStringList& keys) const
{
    for (const QString& key : keys) {
        if (unreadable_.contains(key))
            return tr("The setting %1 in %2 holds a comma outside quotes; write its value in double "
                      "quotes")
                .arg(key, path_);
    }
    return {};
}
