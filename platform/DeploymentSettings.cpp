#include "platform/DeploymentSettings.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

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
            const QString value = ini.value(key).toString().trimmed();
            if (!value.isEmpty())
                settings.values_.insert(key, value);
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
    return ok ? value : fallback;
}

QString DeploymentSettings::missing(const QStringList& keys) const
{
    const QString needed = keys.join(QLatin1String(", "));
    if (path_.isEmpty() && candidates_.size() == 1)
        return QStringLiteral("The settings file %1 does not exist; it must set %2").arg(candidates_.first(), needed);
    if (path_.isEmpty())
        return QStringLiteral("No settings file found (looked for %1); it must set %2")
            .arg(candidates_.join(QLatin1String(", ")), needed);
    for (const QString& key : keys) {
        if (!values_.contains(key))
            return QStringLiteral("The setting %1 is missing from %2").arg(key, path_);
    }
    return {};
}
