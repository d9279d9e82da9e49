/*
 * Holds the rows of a statement in memory and edits them one row at a time. setSql splits named
 * SQL into $n text and a ParamList. run() reads through the Connection, and load() decodes each
 * row into QVariants, laying declared FieldDefs over the types the result's OIDs give. A cursor
 * (current_, -1 when there are no rows) and an optional pending row share the read path: append()
 * opens a pending row, setValue fills it, currentValue reads from it while it exists, and post()
 * writes an INSERT of the set columns before adding the row locally. Field is a name-based handle
 * that routes through currentValue and setValue, and the signals tell views about each change.
 */
#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/NamedSql.h"
#include "platform/db/TypeOids.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>

namespace db {

namespace {

// How a column no declaration covers is read.
FieldType typeOfOid(Oid oid)
{
    using namespace typeoid;
    // Any OID not listed, text types among them, is read as Memo, that is as UTF-8 text.
    switch (oid) {
    case kBool:
        return FieldType::Bool;
    case kInt8:
        return FieldType::Int64;
    case kInt2:
    case kInt4:
        return FieldType::Int32;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldType::Float;
    case kDate:
        return FieldType::Date;
    case kTimestamp:
    case kTimestampTz:
        return FieldType::Timestamp;
    default:
        return FieldType::Memo;
    }
}

QDateTime parseTimestamp(const QByteArray& text)
{
    // ISO output: "2024-03-05 14:07:09.5", maybe with an offset "+02" or "+05:30".
    QString s = QString::fromLatin1(text);
    // Position 10 is the space between date and time in the server's ISO output; Qt's ISO parser
    // needs a 'T' there.
    s.replace(10, 1, QLatin1Char('T'));
    static const QRegularExpression shortOffset(QStringLiteral("([+-]\\d\\d)$"));
    // Qt wants the offset as hh:mm: "2024-03-05 14:07:09.5+02" becomes "...09.5+02:00", while
    // "+05:30" does not match and stays as it is.
    s.replace(shortOffset, QStringLiteral("\\1:00"));
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// A value in the server's text form, read as type. When the text is not of
// that type, ok is false and value is what a lenient reading gives: 0, false
// or an invalid date.
struct Decoded {
    QVariant value;
    // ok defaults to true, so the text and special-float returns need not set it.
    bool ok = true;
};

Decoded decodeFloat(const QByteArray& raw)
{
    // The server spells its special values in full; Qt reads only "nan" and "inf".
    if (raw == "NaN")
        return {std::numeric_limits<double>::quiet_NaN()};
    if (raw == "Infinity")
        return {std::numeric_limits<double>::infinity()};
    if (raw == "-Infinity")
        return {-std::numeric_limits<double>::infinity()};
    bool ok = false;
    const double value = raw.toDouble(&ok);
    return {value, ok};
}

Decoded decode(const QByteArray& raw, FieldType type)
{
    switch (type) {
    case FieldType::Bool:
        // Only "t" and "f" are valid; any other text reads as false with ok false.
        return {raw == "t", raw == "t" || raw == "f"};
    case FieldType::Int32:
    case FieldType::Int64: {
        bool ok = false;
        // Both integer widths go through toLongLong, so an Int32 column's value is held as a
        // qlonglong.
        const qlonglong value = raw.toLongLong(&ok);
        return {value, ok};
    }
    case FieldType::Float:
        return decodeFloat(raw);
    case FieldType::Date: {
        const QDate date = QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
        return {date, date.isValid()};
    }
    case FieldType::Timestamp: {
        const QDateTime timestamp = parseTimestamp(raw);
        return {timestamp, timestamp.isValid()};
    }
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // Text and Memo take the raw bytes as UTF-8 and never fail.
    return {QString::fromUtf8(raw)};
}

// The kind of value a column holds, in the words of the sentence it goes into.
QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::Bool:
        return Query::tr("boolean");
    case FieldType::Int32:
    case FieldType::Int64:
        return Query::tr("integer");
    case FieldType::Float:
        return Query::tr("number");
    case FieldType::Date:
        return Query::tr("date");
    case FieldType::Timestamp:
        return Query::tr("timestamp");
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return Query::tr("text");
}

ParamType paramTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Bool:
        return ParamType::Bool;
    case FieldType::Int32:
    case FieldType::Int64:
        return ParamType::Int;
    case FieldType::Float:
        return ParamType::Float;
    case FieldType::Date:
        return ParamType::Date;
    case FieldType::Timestamp:
        return ParamType::Timestamp;
    case FieldType::Text:
    case FieldType::Memo:
        return ParamType::Text;
    }
    return ParamType::Text;
}

QString quoted(const QString& identifier)
{
    QString inner = identifier;
    // Wraps the name in double quotes and doubles any quote inside it: my"col becomes "my""col".
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

QVariant Field::value() const
{
    // A Field keeps only its query and a name, so each read goes through currentValue and sees a
    // pending row when there is one.
    return query_->currentValue(name_);
}

QDate Field::asDate() const
{
    const QVariant v = value();
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

void Field::setValue(const QVariant& value) const
{
    query_->setValue(name_, value);
}

Query::Query(QString name, Connection& connection) : name_(std::move(name)), connection_(&connection) {}

void Query::setSql(const QString& sql)
{
    const NamedSql parsed = NamedSql::parse(sql);
    parsedSql_ = parsed.text;
    // reset keeps the declared types of the parameters whose names survive the new text.
    params_.reset(parsed.names);
}

void Query::setParamType(const QString& name, ParamType type)
{
    // operator[] throws when no parameter has this name.
    params_[name].setType(type);
}

Field Query::declare(const FieldDef& def)
{
    declared_.push_back(def);
    // A declaration takes effect at the next load, which throws if the result has no column of
    // that name.
    return Field(*this, def.name);
}

void Query::declare(const std::vector<FieldDef>& defs)
{
    declared_.insert(declared_.end(), defs.begin(), defs.end());
}

void Query::setUpdateTable(const QString& table, const QStringList& keyColumns)
{
    updateTable_ = table;
    keyColumns_ = keyColumns;
}

void Query::fail(const QString& message) const
{
    throw DbError(name_ + QStringLiteral(": ") + message);
}

void Query::requireOpen() const
{
    if (!open_)
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::requireRow() const
{
    requireOpen();
    if (current_ < 0)
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

Statement Query::selectStatement() const
{
    return {parsedSql_, params_.bind(name_)};
}

void Query::run()
{
    // bind() throws before anything is read if a parameter has no value.
    load(connection_->read(parsedSql_, params_.bind(name_)));
}

void Query::load(const Result& result)
{
    std::vector<Column> columns;
    // Each result column starts out undeclared, typed by its OID.
    for (int c = 0; c < result.columns(); ++c)
        columns.push_back({result.columnName(c), typeOfOid(result.columnType(c))});
    for (const FieldDef& def : declared_) {
        auto column =
            std::find_if(columns.begin(), columns.end(), [&](const Column& col) { return col.name == def.name; });
        // A missing declared field fails the whole load. columns_ and rows_ are only assigned
        // after every row decodes, so the previous rows stay as they were.
        if (column == columns.end())
            throw DbError(tr("%1: Field '%2' not found").arg(name_, def.name));
        *column = {def.name, def.type, def.size, def.readOnly(), true};
    }

    std::vector<int> sources(columns.size());
    // Here every column reads from its own index in the result.
    std::iota(sources.begin(), sources.end(), 0);
    std::vector<Row> rows;
    rows.reserve(size_t(result.rows()));
    for (int r = 0; r < result.rows(); ++r)
        rows.push_back(decodeRow(result, r, columns, sources));

    columns_ = std::move(columns);
    rows_ = std::move(rows);
    // A reload drops any row that was being appended.
    pending_.reset();
    open_ = true;
    // A refresh keeps the current position where the rows allow it.
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, rowCount() - 1);
    emit rowsChanged();
    emit currentRowChanged(current_);
}

void Query::open()
{
    // Opening an open query does nothing; refresh() rereads it.
    if (open_)
        return;
    // current_ is set to 0 so that load's clamp lands on the first row. A refresh instead keeps
    // current_, so with the cursor on row 7 and 5 rows returned, it moves to row 4.
    current_ = 0;
    run();
}

void Query::refresh()
{
    requireOpen();
    run();
}

void Query::openOrRefresh()
{
    if (open_)
        refresh();
    else
        open();
}

Query::Row Query::decodeRow(const Result& result, int r, const std::vector<Column>& columns,
                            const std::vector<int>& sources)
{
    Row row;
    row.values.reserve(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const int source = sources[c];
        // A source of -1 (a column the other statement's result lacks) or an SQL NULL gives an
        // invalid QVariant.
        if (source < 0 || result.isNull(r, source)) {
            row.values.emplace_back();
            continue;
        }
        const QByteArray text(result.value(r, source));
        Decoded decoded = decode(text, columns[c].type);
        // Only declared columns record text that failed to decode; an undeclared column keeps its
        // lenient reading.
        if (!decoded.ok && columns[c].declared)
            row.undecodable.emplace_back(int(c), text);
        row.values.push_back(std::move(decoded.value));
    }
    return row;
}

void Query::replaceRows(int first, int removed, const Result& result, const std::vector<int>& resultRows)
{
    requireOpen();
    Q_ASSERT(first >= 0 && removed >= 0 && first + removed <= rowCount());
    // The result's columns by name: another statement's may come in another
    // order, or lack some of ours.
    std::vector<int> sources;
    sources.reserve(columns_.size());
    for (const Column& column : columns_) {
        int source = -1;
        // The search stops at the first column with a matching name.
        for (int c = 0; c < result.columns() && source < 0; ++c)
            source = result.columnName(c) == column.name ? c : -1;
        sources.push_back(source);
    }
    std::vector<Row> rows;
    rows.reserve(resultRows.size());
    for (const int r : resultRows)
        rows.push_back(decodeRow(result, r, columns_, sources));

    const int inserted = int(rows.size());
    // The two signals bracket the change, so a model can prepare for it before rows_ is touched.
    emit aboutToReplaceRows(first, removed, inserted);
    const auto at = rows_.begin() + first;
    rows_.erase(at, at + removed);
    rows_.insert(rows_.begin() + first, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // The current row stays on its row while it is there.
    const int wasCurrent = current_;
    // With 10 rows, first=2, removed=3 and inserted=1: a cursor at 6 lies past the removed span
    // and becomes 6+1-3=4, the same row. A cursor at 3 or 4 lay in the removed span beyond the
    // inserted rows and moves to 2, the last inserted row.
    if (current_ >= first + removed)
        current_ += inserted - removed;
    else if (current_ >= first + inserted)
        current_ = first + inserted - 1;
    // The clamp covers a list now empty, or a cursor of -1 when rows have arrived.
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, rowCount() - 1);
    emit rowsReplaced(first, removed, inserted);
    if (current_ != wasCurrent)
        emit currentRowChanged(current_);
}

void Query::setColumnValue(int column, const QVariant& value)
{
    for (Row& row : rows_) {
        row.values[size_t(column)] = value;
        // Dropping the column's undecodable entries lets the new value be read even where the old
        // text failed to decode.
        std::erase_if(row.undecodable, [&](const auto& bad) { return bad.first == column; });
    }
    emit columnChanged(column);
}

void Query::close()
{
    if (!open_)
        return;
    // Declarations, parameters and the update table stay, so open() can reread with them.
    open_ = false;
    rows_.clear();
    columns_.clear();
    pending_.reset();
    current_ = -1;
    emit rowsChanged();
    emit currentRowChanged(current_);
}

void Query::setCurrentRow(int row)
{
    // A request out of range lands on the nearest end, and nothing is emitted when the position
    // does not change.
    const int next = rows_.empty() ? -1 : std::clamp(row, 0, rowCount() - 1);
    if (next == current_)
        return;
    current_ = next;
    emit currentRowChanged(current_);
}

int Query::columnIndex(const QString& column) const
{
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].name == column)
            return int(c);
    }
    return -1;
}

bool Query::locate(const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    for (int r = 0; r < rowCount(); ++r) {
        // Values are compared as QVariants; the first match wins, and the cursor stays put when
        // nothing matches.
        if (rows_[size_t(r)].values[size_t(c)] == value) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

QVariant Query::currentValue(const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0) {
        // columns_ is empty after close(), so a closed query reads as empty instead of throwing.
        if (open_)
            fail(tr("Field '%1' not found").arg(column));
        return QVariant(); // a closed query reads as empty
    }
    // While a row is pending, every read goes to it; columns not yet set read as invalid
    // QVariants.
    if (pending_)
        return pending_->values[size_t(c)];
    return current_ < 0 ? QVariant() : decodedValue(current_, c);
}

const QVariant& Query::decodedValue(int row, int column) const
{
    const Row& cells = rows_[size_t(row)];
    // Text that failed to decode throws only when read, naming the field, the text and the type,
    // as in "'abc' is not a valid date".
    for (const auto& [c, text] : cells.undecodable) {
        if (c == column) {
            const Column& col = columns_[size_t(c)];
            fail(tr("Field '%1': '%2' is not a valid %3").arg(col.name, QString::fromUtf8(text), typeName(col.type)));
        }
    }
    return cells.values[size_t(column)];
}

void Query::append()
{
    requireOpen();
    // The pending row has one value and one set flag per column; the cursor does not move.
    pending_ = PendingRow{std::vector<QVariant>(columns_.size()), std::vector<bool>(columns_.size(), false)};
}

void Query::setValue(const QString& column, const QVariant& value)
{
    if (!pending_)
        fail(tr("Dataset not in edit or insert mode"));
    const int c = columnIndex(column);
    if (c < 0)
        fail(tr("Field '%1' not found").arg(column));
    const Column& col = columns_[size_t(c)];
    if (col.readOnly)
        fail(tr("Field '%1' cannot be modified").arg(column));
    // The length check applies only to declared Text columns and counts QString units; Memo and
    // undeclared columns are not checked.
    if (col.type == FieldType::Text && col.declared && !value.isNull() && value.toString().size() > col.size)
        fail(tr("Value too long for field '%1': at most %Ln characters", nullptr, col.size).arg(column));
    pending_->values[size_t(c)] = value;
    pending_->set[size_t(c)] = true;
}

Statement Query::insertStatement() const
{
    if (!pending_)
        fail(tr("Dataset not in edit or insert mode"));
    if (updateTable_.isEmpty())
        fail(tr("Dataset is read-only"));
    // Only the fields that were set, so the server's defaults fill the rest.
    std::vector<size_t> setColumns;
    QStringList names, placeholders, paramNames;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (!pending_->set[c])
            continue;
        setColumns.push_back(c);
        paramNames << columns_[c].name;
        names << quoted(columns_[c].name);
        // Placeholders are numbered among the set columns only: setting columns 0 and 3 gives $1
        // and $2.
        placeholders << QLatin1Char('$') + QString::number(names.size());
    }
    ParamList params;
    params.reset(paramNames);
    for (size_t c : setColumns) {
        Param& param = params[columns_[c].name];
        param.setType(paramTypeOf(columns_[c].type));
        param.setValue(pending_->values[c]);
    }
    // With no column set, the insert takes the server's defaults for every column.
    const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(updateTable_)
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(updateTable_, names.join(QLatin1String(", ")),
                                                   placeholders.join(QLatin1String(", ")));
    return {sql, params.bind(name_)};
}

void Query::acceptPosted()
{
    // The local row holds the values as they were set, not what the server filled in; unset
    // columns stay invalid. The cursor moves to this new last row.
    rows_.push_back({std::move(pending_->values), {}});
    pending_.reset();
    current_ = rowCount() - 1;
    emit rowsChanged();
    emit currentRowChanged(current_);
}

void Query::post()
{
    // The statement is built first, so a missing pending row or table throws before anything is
    // sent; the row is only added locally if write() returns.
    const Statement insert = insertStatement();
    connection_->write(insert.sql, insert.params);
    acceptPosted();
}

void Query::cancel()
{
    // The pending row is dropped without any signal.
    pending_.reset();
}

void Query::deleteCurrent()
{
    requireRow();
    // Deleting needs both a table and key columns to build the WHERE clause.
    if (updateTable_.isEmpty() || keyColumns_.isEmpty())
        fail(tr("Dataset is read-only"));
    QStringList conditions;
    ParamList params;
    params.reset(keyColumns_);
    for (const QString& key : keyColumns_) {
        const int c = columnIndex(key);
        if (c < 0)
            fail(tr("Field '%1' not found").arg(key));
        Param& param = params[key];
        param.setType(paramTypeOf(columns_[size_t(c)].type));
        // The key is read from the cursor row through decodedValue, even while a row is pending,
        // so an undecodable key throws before the DELETE is sent.
        param.setValue(decodedValue(current_, c));
        conditions << QStringLiteral("%1 = $%2").arg(quoted(key)).arg(conditions.size() + 1);
    }
    connection_->writeExactlyOne(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, conditions.join(QLatin1String(" AND "))),
        params.bind(name_));

    // The local row is only removed after the write returns.
    rows_.erase(rows_.begin() + current_);
    // The next row takes the deleted one's place; deleting the last row moves to the new last row,
    // and an empty list gives -1.
    current_ = rows_.empty() ? -1 : std::min(current_, rowCount() - 1);
    emit rowsChanged();
    emit currentRowChanged(current_);
}

} // namespace db
