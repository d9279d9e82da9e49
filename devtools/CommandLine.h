#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

// The value after `name` on the command line, or `fallback` when it is absent.
QString argument(const QStringList& arguments, const QString& name, const QString& fallback);
// The same, as a whole number.
int numberArgument(const QStringList& arguments, const char* name, int fallback);

// Where a server is, from the command line: --host (127.0.0.1) --port (5432)
// --user (nuv) --password --db (bench).
db::ConnectionSettings serverArguments(const QStringList& arguments);
