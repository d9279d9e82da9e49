#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace db {

class Query;

// A declared result column of a query, read from (or, while appending,
// written to) the query's current row. NULL reads as empty text, 0 or false;
// text that is not of the declared type fails naming the query and column.
class Field {
public:
    Field(Query& query, QString name) : query_(&query), name_(std::move(name)) {}

    const QString& name() const { return name_; }
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().toString(); }
    double asFloat() const { return value().toDouble(); }
    qint64 asInt() const { return value().toLongLong(); }
    bool asBool() const { return value().toBool(); }
    QDate asDate() const;
    QDateTime asDateTime() const { return value().toDateTime(); }
    void setValue(const QVariant& value) const;

private:
    Query* query_;
    QString name_;
};

// A dataset over one statement: opening fetches every row at once, so the
// connection is free again as soon as open() returns.
class Query : public QObject {
    Q_OBJECT
public:
    Query(QString name, Connection& connection);

    const QString& name() const { return name_; }
    Connection& connection() const { return *connection_; }

    void setSql(const QString& sql);
    void setParamType(const QString& name, ParamType type);
    Param& param(const QString& name) { return params_[name]; }

    Field declare(const FieldDef& def);
    void declare(const std::vector<FieldDef>& defs);
    // Where post() inserts and deleteCurrent() deletes, and by which columns.
    void setUpdateTable(const QString& table, const QStringList& keyColumns = {});

    // open() on an open query does nothing; refresh() re-runs it with the
    // current parameters and fails on a closed one; openOrRefresh() runs it
    // either way, for a search repeated with new parameters.
    void open();
    void refresh();
    void openOrRefresh();
    void close();
    bool isOpen() const { return open_; }
    bool isEmpty() const { return rows_.empty(); }
    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // Makes the first row whose column equals value current; false if none.
    bool locate(const QString& column, const QVariant& value);

    int columnCount() const { return int(columns_.size()); }
    int columnIndex(const QString& column) const;
    QString columnName(int column) const { return columns_[size_t(column)].name; }
    // For grids and labels, which draw where no error may escape: a declared
    // column's text that is not of its type shows as 0, false or an invalid date.
    QVariant value(int row, int column) const { return rows_[size_t(row)].values[size_t(column)]; }
    // The current row's value (the pending row's while appending); fails
    // when the server's text is not of the column's declared type.
    QVariant currentValue(const QString& column) const;

    void append();
    bool isAppending() const { return pending_.has_value(); }
    void setValue(const QString& column, const QVariant& value);
    void post();
    void cancel();
    void deleteCurrent();

    // The pieces of open() and post(), for sending several statements at
    // once: what to send, and what to make of the answer.
    Statement selectStatement() const;
    void load(const Result& result);
    Statement insertStatement() const;
    void acceptPosted();

    // Rows another statement read, put in place of some of the open rows:
    // `removed` rows from `first` give way to the result's rows listed, its
    // columns taken by name (those it lacks are null). Views redraw only
    // those rows; the current row stays on its row while it is there.
    void replaceRows(int first, int removed, const Result& result, const std::vector<int>& resultRows);
    // One column's value on every row, as a total carried on each is.
    void setColumnValue(int column, const QVariant& value);

signals:
    // The rows were replaced, added or removed: views reset themselves.
    void rowsChanged();
    void currentRowChanged(int row);
    // Around replaceRows(): the rows from `first` on, `removed` of them,
    // give way to `inserted` others.
    void aboutToReplaceRows(int first, int removed, int inserted);
    void rowsReplaced(int first, int removed, int inserted);
    void columnChanged(int column);

private:
    struct Column {
        QString name;
        FieldType type;
        int size = 0;
        bool readOnly = false;
        bool declared = false;
    };
    struct Row {
        std::vector<QVariant> values;
        // The declared columns whose text is not of their type, with the
        // text: only reading them fails, so a column declared but never read
        // cannot stop a screen.
        std::vector<std::pair<int, QByteArray>> undecodable;
    };
    struct PendingRow {
        std::vector<QVariant> values;
        std::vector<bool> set;
    };

    void run();
    // Row r of result in these columns; sources: each column's in result, or -1.
    static Row decodeRow(const Result& result, int r, const std::vector<Column>& columns,
                         const std::vector<int>& sources);
    void requireOpen() const;
    void requireRow() const;
    const QVariant& decodedValue(int row, int column) const;
    [[noreturn]] void fail(const QString& message) const;

    QString name_;
    Connection* connection_;
    QString parsedSql_;
    ParamList params_;
    std::vector<FieldDef> declared_;
    QString updateTable_;
    QStringList keyColumns_;

    bool open_ = false;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    int current_ = -1;
    std::optional<PendingRow> pending_;
};

} // namespace db
