/*
 * Reads and writes the remembered login as one JSON object with the keys company and userName.
 * load turns a missing file into an empty login, and turns any other read or parse failure into an
 * Error naming the path. save writes through QSaveFile, so the old file stays in place until
 * commit succeeds.
 */
#include "data/RememberedLogin.h"

#include "platform/Error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

RememberedLogin RememberedLogin::load(const QString& path)
{
    QFile file(path);
    // No file yet is not an error: the first login starts with both fields empty.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Error(tr("The remembered login %1 could not be read: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Error(tr("The remembered login %1 could not be read: %2")
                        .arg(path, parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                                : tr("not an object")));
    const QJsonObject object = document.object();
    // A missing or non-string key reads as an empty string, as QJsonValue::toString gives.
    return {object.value(QStringLiteral("company")).toString(), object.value(QStringLiteral("userName")).toString()};
}

void RememberedLogin::save(const QString& path) const
{
    const QJsonObject object{{QStringLiteral("company"), company}, {QStringLiteral("userName"), userName}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 || !file.commit())
        throw Error(tr("The remembered login %1 could not be saved: %2").arg(path, file.errorString()));
}
