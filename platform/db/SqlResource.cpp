/*
 * Reads a statement from the Qt resources under ":/" plus its path, decoded as UTF-8. A resource
 * that cannot be opened throws an Error naming the path.
 */
#include "platform/db/SqlResource.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QFile>

namespace db {

QString sqlResource(const QString& path)
{
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QCoreApplication::translate("db", "The statement %1 is missing from the program").arg(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace db
