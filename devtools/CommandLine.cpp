/*
 * Reads option values from a list of command-line words, where each option's value is the word
 * right after it.
 */
#include "devtools/CommandLine.h"

QString argument(const QStringList& arguments, const QString& name, const QString& fallback)
{
    const qsizetype i = arguments.indexOf(name);
    // An option given as the last word has no value, so {"--db"} yields the fallback.
    return i >= 0 && i + 1 < arguments.size() ? arguments[i + 1] : fallback;
}

int numberArgument(const QStringList& arguments, const char* name, int fallback)
{
    // toInt() gives 0 for text that is not a number, so "--n x" yields 0, not the fallback.
    return argument(arguments, QString::fromLatin1(name), QString::number(fallback)).toInt();
}

db::ConnectionSettings serverArguments(const QStringList& arguments)
{
    db::ConnectionSettings settings;
    settings.host = argument(arguments, QStringLiteral("--host"), QStringLiteral("127.0.0.1"));
    // "--port abc" likewise yields port 0.
    settings.port = argument(arguments, QStringLiteral("--port"), QStringLiteral("5432")).toInt();
    settings.user = argument(arguments, QStringLiteral("--user"), QStringLiteral("nuv"));
    settings.password = argument(arguments, QStringLiteral("--password"), QString());
    settings.database = argument(arguments, QStringLiteral("--db"), QStringLiteral("bench"));
    return settings;
}
