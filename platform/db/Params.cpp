/*
 * Turns a statement's named parameters into the arguments PQexecParams takes. Each Param holds a
 * declared type and a value: oid() gives the type sent to the server, and encoded() gives the
 * value in PostgreSQL's text form. ParamList keeps its params in the order of the names passed to
 * reset(), which callers then fill through operator[]. bind() checks that every param was given a
 * value and builds parallel vectors of encoded text, C pointers and type OIDs.
 */
#include "platform/db/Params.h"

#include "platform/db/TypeOids.h"
#include "platform/Error.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace db {

namespace {

QByteArray encodeDate(const QVariant& value)
{
    // A QDateTime is cut down to its date, so a date parameter accepts either type; any other
    // value that gives no valid date throws, naming the value.
    const QDate date = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    if (!date.isValid())
        throw Error(QCoreApplication::translate("db::ParamList", "Invalid date value: %1").arg(value.toString()));
    return date.toString(Qt::ISODate).toLatin1();
}

} // namespace

void Param::setValue(const QVariant& value)
{
    value_ = value;
    // set_ marks the parameter as given even when the value is null, so bind() accepts an explicit
    // NULL but rejects a parameter never set.
    set_ = true;
}

Oid Param::oid() const
{
    using namespace typeoid;
    switch (type_) {
    case ParamType::Date:
        return kDate;
    case ParamType::Timestamp:
        return kTimestamp;
    case ParamType::Bool:
        return kBool;
    case ParamType::Int:
        return kInt8;
    case ParamType::Float:
        return kFloat8;
    case ParamType::Text:
    case ParamType::Memo:
        return kText;
    }
    return kText;
}

QByteArray Param::encoded() const
{
    // A null QVariant becomes a null QByteArray, which bind() turns into a null pointer, and so
    // SQL NULL.
    if (value_.isNull())
        return QByteArray();
    switch (type_) {
    case ParamType::Date:
        return encodeDate(value_);
    case ParamType::Timestamp:
        return value_.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case ParamType::Bool:
        return value_.toBool() ? "t" : "f";
    case ParamType::Int:
        return QByteArray::number(value_.toLongLong());
    case ParamType::Float:
        // 17 significant digits let a double round-trip exactly; 0.1 is sent as
        // 0.10000000000000001.
        return QByteArray::number(value_.toDouble(), 'g', 17);
    case ParamType::Text:
    case ParamType::Memo: {
        const QByteArray text = value_.toString().toUtf8();
        // A null QByteArray would mean NULL to bind(), so an empty result is replaced by a
        // non-null empty array.
        return text.isNull() ? QByteArray("", 0) : text; // empty text is '', not NULL
    }
    }
    return QByteArray();
}

void ParamList::reset(const QStringList& names)
{
    std::vector<Param> next;
    for (const QString& name : names) {
        // Keep declared types across a change of statement text.
        ParamType type = ParamType::Text;
        // The loop does not stop at the first match, so with duplicate old names the last one's
        // type wins. For example, reset({"a","b"}) after "a" was declared Date keeps "a" as Date
        // and makes "b" Text.
        for (const Param& old : params_) {
            if (old.name() == name)
                type = old.type();
        }
        next.emplace_back(name, type);
    }
    params_ = std::move(next);
}

Param& ParamList::operator[](const QString& name)
{
    for (Param& param : params_) {
        if (param.name() == name)
            return param;
    }
    // An unknown name throws rather than adding a parameter.
    throw Error(tr("Parameter '%1' not found").arg(name));
}

ParamList::Bound ParamList::bind(const QString& owner) const
{
    Bound bound;
    bound.values.reserve(params_.size());
    for (const Param& param : params_) {
        if (!param.isSet())
            throw Error(tr("%1: parameter '%2' has no value").arg(owner, param.name()));
        bound.values.push_back(param.encoded());
        bound.types.push_back(param.oid());
    }
    // The pointers point into bound.values, so they are only usable while that Bound lives and its
    // values are not changed. A null value gives nullptr, which PQexecParams reads as NULL.
    for (const QByteArray& value : bound.values)
        bound.pointers.push_back(value.isNull() ? nullptr : value.constData());
    return bound;
}

QString textArray(const QStringList& items)
{
    QString text = QStringLiteral("{");
    for (const QString& item : items) {
        // A size above 1 means something follows "{", so a comma goes before every item but the
        // first.
        if (text.size() > 1)
            text += QLatin1Char(',');
        QString quoted = item;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        text += QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text + QLatin1Char('}');
}

} // namespace db
