/*
 * Tests db::Query and db::SqlStatement against a fresh test database: binding named parameters,
 * decoding declared fields, the exact wording of errors, posting and deleting rows, refreshing,
 * and swapping single rows under a DataGrid. Each test builds a statement on the fixture's one
 * connection, sets its SQL, declares the fields it reads, opens or executes, then checks values,
 * row position or the message of the Error it throws. expectError is the common check for those
 * messages: it compares the whole message, so changing any text in Query or Field breaks these
 * tests.
 */
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlStatement.h"
#include "platform/ui/DataGrid.h"
#include "tests/harness/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using db::FieldDef;
using db::FieldType;

namespace {

// Expects f to throw an Error whose message is exactly `message`.
template <typename F> void expectError(F f, const QString& message)
{
    // If f returns normally, ADD_FAILURE records a non-fatal failure and the test goes on. Only
    // Error is caught here, so an exception of another type escapes and ends the test.
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message.toStdString();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// Members are built in declaration order, so the database exists before the connection reads its
// settings, and they are destroyed in reverse, so the connection goes first.
class QueryTest : public ::testing::Test {
protected:
    TestDatabase database;
    db::Connection connection{QStringLiteral("con"), database.settings()};
};

TEST_F(QueryTest, DateParameterComparesAsADateAndRepeatedNamesShareOneValue)
{
    // The database's date style is set to SQL, DMY, so a reader that relied on the server's
    // default output would get 05/03/2024 instead of an ISO date; the check on data_doc below
    // still expects 2024-03-05.
    database.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc) values "
                                 "('2024-03-05', 'NIR', '1'), ('2024-03-06', 'NIR', '2');"
                                 "alter database %1 set datestyle = 'SQL, DMY';")
                      .arg(database.name()));
    db::Query q(QStringLiteral("dsDoc"), connection);
    // Both :pDataDoc take the one value set below, so the query matches 2024-03-05 and, through +
    // 1, 2024-03-06, giving two rows.
    q.setSql(QStringLiteral("select data_doc, nr_doc from doc where data_doc = :pDataDoc or data_doc = :pDataDoc + 1 "
                            "order by data_doc"));
    // The value is set as 2024-03-05 23:59; the test expects both rows back, which holds only once
    // the time of day is dropped and the parameter is sent as a plain date.
    q.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    const db::Field dataDoc = q.declare(FieldDef::of(QStringLiteral("data_doc"), FieldType::Date));
    // The time of day of a date-and-time value is dropped.
    q.param(QStringLiteral("pDataDoc")).setValue(QDateTime(QDate(2024, 3, 5), QTime(23, 59)));
    q.open();

    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(dataDoc.asDate(), QDate(2024, 3, 5)); // read in ISO whatever the server's default style
    q.setCurrentRow(1);
    EXPECT_EQ(dataDoc.asDate(), QDate(2024, 3, 6));
}

// A null text field reports isNull but reads as an empty string, while null float, bool and int
// read as 0, false and 0.
TEST_F(QueryTest, NullReadsAsEmptyTextZeroOrFalseAndValuesRoundTrip)
{
    db::Query q(QStringLiteral("dsValues"), connection);
    q.setSql(QStringLiteral("select null::text as t, null::float8 as f, null::bool as b, null::int as i, "
                            "0.1::float8 + 0.2 as exact, 'ăîșț'::text as u, true as yes, "
                            "'2024-03-05 14:07:09.5'::timestamp as ts"));
    const db::Field t = q.declare(FieldDef::text(QStringLiteral("t"), 10));
    const db::Field f = q.declare(FieldDef::of(QStringLiteral("f"), FieldType::Float));
    const db::Field b = q.declare(FieldDef::of(QStringLiteral("b"), FieldType::Bool));
    const db::Field i = q.declare(FieldDef::of(QStringLiteral("i"), FieldType::Int32));
    const db::Field exact = q.declare(FieldDef::of(QStringLiteral("exact"), FieldType::Float));
    const db::Field u = q.declare(FieldDef::of(QStringLiteral("u"), FieldType::Memo));
    const db::Field yes = q.declare(FieldDef::of(QStringLiteral("yes"), FieldType::Bool));
    const db::Field ts = q.declare(FieldDef::of(QStringLiteral("ts"), FieldType::Timestamp));
    q.open();

    EXPECT_TRUE(t.isNull());
    EXPECT_EQ(t.asString(), QString());
    EXPECT_EQ(f.asFloat(), 0.0);
    EXPECT_FALSE(b.asBool());
    EXPECT_EQ(i.asInt(), 0);
    // 0.1 + 0.2 is not exactly 0.3 in double arithmetic. Equality with the C++ sum checks that the
    // server's float8 text decodes back to the very same bits.
    EXPECT_EQ(exact.asFloat(), 0.1 + 0.2);
    EXPECT_EQ(u.asString(), QStringLiteral("ăîșț"));
    EXPECT_TRUE(yes.asBool());
    // The .5 seconds of the timestamp must come back as 500 ms, not be cut off.
    EXPECT_EQ(ts.asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 500)));
}

TEST_F(QueryTest, ADeclaredColumnWhoseTextIsNotOfItsTypeFailsWhenReadNamingQueryAndColumn)
{
    // An invalid expected value means reading must fail with the message built from typeName. Note
    // the refusals: 2.5 is not an integer (no rounding), 2024-02-30 is not a date, and 1 is not a
    // boolean, while f is.
    struct Case {
        const char* text;
        FieldType type;
        QVariant expected; // invalid: reading fails
        const char* typeName;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{"abc", FieldType::Int32, {}, "integer"}, Case{"2.5", FieldType::Int64, {}, "integer"},
          Case{"abc", FieldType::Float, {}, "number"}, Case{"abc", FieldType::Date, {}, "date"},
          Case{"2024-02-30", FieldType::Date, {}, "date"}, Case{"abc", FieldType::Bool, {}, "boolean"},
          Case{"1", FieldType::Bool, {}, "boolean"}, Case{"abc", FieldType::Timestamp, {}, "timestamp"},
          Case{"-42", FieldType::Int32, qlonglong(-42), ""}, Case{"2.5", FieldType::Float, 2.5, ""},
          Case{"-Infinity", FieldType::Float, -infinity, ""},
          Case{"2024-03-05", FieldType::Date, QDate(2024, 3, 5), ""}, Case{"f", FieldType::Bool, false, ""},
          Case{"2024-03-05 14:07:09", FieldType::Timestamp, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), ""}}) {
        // SCOPED_TRACE marks each failure with the case it came from, since all cases run in one
        // test.
        SCOPED_TRACE(std::string(c.text) + " as " + c.typeName);
        db::Query q(QStringLiteral("dsDecode"), connection);
        // never_read is declared Int32 but holds 'abc'. open still succeeds, so a field's text is
        // decoded only when that field is read, not when the query opens.
        q.setSql(QStringLiteral("select :pText::text as v, 'abc'::text as never_read"));
        q.param(QStringLiteral("pText")).setValue(QString::fromLatin1(c.text));
        const db::Field v = q.declare(FieldDef::of(QStringLiteral("v"), c.type));
        q.declare(FieldDef::of(QStringLiteral("never_read"), FieldType::Int32));
        q.open();
        if (c.expected.isValid())
            EXPECT_EQ(v.value(), c.expected);
        else
            expectError([&] { v.value(); }, QStringLiteral("dsDecode: Field 'v': '%1' is not a valid %2")
                                                .arg(QString::fromLatin1(c.text), QString::fromLatin1(c.typeName)));
    }
}

TEST_F(QueryTest, OpeningFailsNamingAMissingDeclaredColumn)
{
    db::Query q(QStringLiteral("dsArticol"), connection);
    q.setSql(QStringLiteral("select articol, cod_bare from articol"));
    // locatie_linie is declared but not selected, so open throws naming it, and the query is left
    // closed.
    q.declare({FieldDef::text(QStringLiteral("articol"), 200), FieldDef::text(QStringLiteral("locatie_linie"), 10)});
    expectError([&] { q.open(); }, QStringLiteral("dsArticol: Field 'locatie_linie' not found"));
    EXPECT_FALSE(q.isOpen());
}

TEST_F(QueryTest, AParameterLeftUnsetIsNamed)
{
    db::Query q(QStringLiteral("dsX"), connection);
    q.setSql(QStringLiteral("select :pA::text as a, :pB::text as b"));
    q.param(QStringLiteral("pA")).setValue(QStringLiteral("x"));
    // pA is set and pB is not, so open throws and names pB.
    expectError([&] { q.open(); }, QStringLiteral("dsX: parameter 'pB' has no value"));
}

TEST_F(QueryTest, ClosedAndEmptyDatasetsRefuseRowOperations)
{
    db::Query q(QStringLiteral("dsLocatieArticole"), connection);
    q.setSql(QStringLiteral("select locatie, articol from locatie_art"));
    // The update table is given with locatie and articol as its key columns, which deleteCurrent
    // uses to find the row.
    q.setUpdateTable(QStringLiteral("locatie_art"), {QStringLiteral("locatie"), QStringLiteral("articol")});
    const QString closed = QStringLiteral("dsLocatieArticole: Cannot perform this operation on a closed dataset");
    expectError([&] { q.refresh(); }, closed);
    expectError([&] { q.deleteCurrent(); }, closed);
    expectError([&] { q.append(); }, closed);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // Once open, an empty result passes the closed check but fails with its own message.
    expectError([&] { q.deleteCurrent(); },
                QStringLiteral("dsLocatieArticole: Cannot perform this operation on an empty dataset"));
}

TEST_F(QueryTest, PostInsertsOnlyTheFieldsThatWereSet)
{
    db::Query q(QStringLiteral("dsDocPozMarfaTM"), connection);
    // The SQL has line breaks, a trailing semicolon and where false, so the query opens empty;
    // append must still work on it.
    q.setSql(QStringLiteral("select *\nfrom doc_poz_marfa_tm\nwhere false\n;"));
    q.declare({FieldDef::text(QStringLiteral("id_tranz"), 30),
               FieldDef::of(QStringLiteral("data_doc"), FieldType::Date), FieldDef::text(QStringLiteral("tip_doc"), 7),
               FieldDef::text(QStringLiteral("nr_doc"), 15), FieldDef::text(QStringLiteral("cod_bare"), 48),
               FieldDef::of(QStringLiteral("cant"), FieldType::Float), FieldDef::text(QStringLiteral("emitent"), 100),
               FieldDef::text(QStringLiteral("id_terminal"), 50)});
    q.setUpdateTable(QStringLiteral("doc_poz_marfa_tm"));
    q.open();
    q.append();
    q.setValue(QStringLiteral("data_doc"), QDate(2024, 3, 5));
    q.setValue(QStringLiteral("tip_doc"), QStringLiteral("NIR"));
    q.setValue(QStringLiteral("nr_doc"), QStringLiteral("7"));
    // A leading space, a quote and a comment marker are stored character for character, as the
    // check below shows.
    q.setValue(QStringLiteral("cod_bare"), QStringLiteral(" 0042 '; drop table doc; --"));
    q.setValue(QStringLiteral("cant"), 2.5);
    q.setValue(QStringLiteral("emitent"), QStringLiteral("ana"));
    q.post();

    // id_tranz was never set yet is not null, so it is filled by the server. id_terminal was never
    // set and stays null, so the insert names only the fields given values.
    EXPECT_EQ(database.scalar(QStringLiteral(
                  "select concat_ws('|', id_tranz is not null, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, "
                  "coalesce(id_terminal, 'null')) from doc_poz_marfa_tm")),
              QStringLiteral("t|2024-03-05|NIR|7| 0042 '; drop table doc; --|2.5|ana|null"));
    EXPECT_EQ(q.rowCount(), 1);
    // After post the query holds the new row and is no longer appending.
    EXPECT_FALSE(q.isAppending());
}

TEST_F(QueryTest, AValueLongerThanItsColumnFailsBeforeAnythingIsSent)
{
    db::Query q(QStringLiteral("dsDocPozMarfaTM"), connection);
    q.setSql(QStringLiteral("select * from doc_poz_marfa_tm where false"));
    // The field is declared with a limit of 48 characters. Exactly 48 is accepted, while 49 is
    // refused in setValue itself, before post.
    const db::Field codBare = q.declare(FieldDef::text(QStringLiteral("cod_bare"), 48, db::Required));
    q.setUpdateTable(QStringLiteral("doc_poz_marfa_tm"));
    q.open();
    q.append();
    codBare.setValue(QString(48, QLatin1Char('1')));
    expectError([&] { codBare.setValue(QString(49, QLatin1Char('1'))); },
                QStringLiteral("dsDocPozMarfaTM: Value too long for field 'cod_bare': at most 48 characters"));
    // cancel drops the appended row, and the count below confirms nothing reached the table.
    q.cancel();
    EXPECT_FALSE(q.isAppending());
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 0);
}

TEST_F(QueryTest, ServerRefusalShowsTheTriggersOwnWords)
{
    // The trigger raises with a detail and a hint. The expected message joins the message, the
    // detail and the hint, one per line.
    database.exec(QStringLiteral(
        "create function refuse() returns trigger language plpgsql as $$ begin "
        "raise exception 'Barcode % is not on document %', new.cod_bare, new.nr_doc "
        "using detail = 'line closed', hint = 'scan another item'; end $$;"
        "create trigger refuse before insert on doc_poz_marfa_tm for each row execute function refuse();"));
    db::SqlStatement insert(QStringLiteral("PgSQLx"), connection);
    insert.setSql(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                                 "values (:d, 'NIR', :n, :c, 1, 'ana')"));
    insert.setParamType(QStringLiteral("d"), db::ParamType::Date);
    insert.param(QStringLiteral("d")).setValue(QDate(2024, 3, 5));
    insert.param(QStringLiteral("n")).setValue(QStringLiteral("7"));
    insert.param(QStringLiteral("c")).setValue(QStringLiteral("BAD"));
    try {
        insert.execute();
        FAIL() << "the trigger should refuse";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Barcode BAD is not on document 7\nline closed\nscan another item"));
        // P0001 is the SQLSTATE of a plain RAISE EXCEPTION, and connectionLost stays false because
        // the session is still alive.
        EXPECT_EQ(e.sqlState(), QStringLiteral("P0001"));
        EXPECT_FALSE(e.connectionLost());
    }
}

TEST_F(QueryTest, DeleteCurrentRemovesExactlyOneRowOrNothing)
{
    // Two identical L1 A rows: the key columns match both, so the delete is refused and nothing is
    // removed.
    database.exec(QStringLiteral("create table pairs (locatie text, articol text);"
                                 "insert into pairs values ('L1', 'A'), ('L1', 'A'), ('L2', 'B');"));
    db::Query q(QStringLiteral("dsPairs"), connection);
    q.setSql(QStringLiteral("select locatie, articol from pairs order by locatie"));
    q.setUpdateTable(QStringLiteral("pairs"), {QStringLiteral("locatie"), QStringLiteral("articol")});
    q.open();

    // The current row is the first after open, which is L1 A here because of order by locatie.
    expectError([&] { q.deleteCurrent(); }, QStringLiteral("Update failed. Found 2 records"));
    EXPECT_EQ(database.count(QStringLiteral("select count(*) from pairs")), 3);
    EXPECT_EQ(q.rowCount(), 3);

    ASSERT_TRUE(q.locate(QStringLiteral("locatie"), QStringLiteral("L2")));
    q.deleteCurrent();
    EXPECT_EQ(database.scalar(QStringLiteral("select string_agg(locatie || articol, ',') from pairs")),
              QStringLiteral("L1A,L1A"));
    EXPECT_EQ(q.rowCount(), 2);
    // Deleting the last row, at index 2, leaves the current row at the new last index, 1.
    EXPECT_EQ(q.currentRow(), 1);

    // The row went away under us: found 0, nothing deleted, still usable.
    database.exec(QStringLiteral("delete from pairs"));
    // Every row is deleted behind the query's back, so the key finds 0 rows. The call throws, yet
    // the query can still be refreshed.
    expectError([&] { q.deleteCurrent(); }, QStringLiteral("Update failed. Found 0 records"));
    q.refresh();
    EXPECT_TRUE(q.isEmpty());
}

TEST_F(QueryTest, RefreshKeepsThePositionAndSeesNewRows)
{
    database.exec(QStringLiteral("insert into moneda values ('EUR', false), ('RON', false);"));
    db::Query q(QStringLiteral("dsMoneda"), connection);
    q.setSql(QStringLiteral("select moneda from moneda order by moneda"));
    q.open();
    q.setCurrentRow(1);
    database.exec(QStringLiteral("insert into moneda values ('USD', false);"));
    // open on an open query does not re-read it, so USD is not seen until refresh.
    q.open(); // already open: nothing happens
    EXPECT_EQ(q.rowCount(), 2);
    q.refresh();
    EXPECT_EQ(q.rowCount(), 3);
    // The current row is still RON after refresh, which here is also still index 1.
    EXPECT_EQ(q.currentValue(QStringLiteral("moneda")), QVariant(QStringLiteral("RON")));
    // locate compares case-sensitively: usd is not found, and the failed search leaves the
    // position for the exact match below.
    EXPECT_FALSE(q.locate(QStringLiteral("moneda"), QStringLiteral("usd")));
    EXPECT_TRUE(q.locate(QStringLiteral("moneda"), QStringLiteral("USD")));
    EXPECT_EQ(q.currentRow(), 2);
    q.close();
    // After close, currentValue gives an invalid QVariant, not an error.
    EXPECT_EQ(q.currentValue(QStringLiteral("moneda")), QVariant());
}

// Rows another statement read, put in place of some: the grid over the
// query redraws those rows alone, and keeps its row and its scroll.
TEST_F(QueryTest, RowsReplacedInPlaceKeepTheGridsRowAndScroll)
{
    // 60 rows, M01 to M60, so row 40 lies well below a 150-pixel-high grid and selecting it must
    // scroll.
    database.exec(QStringLiteral("insert into moneda select 'M' || lpad(n::text, 2, '0'), false "
                                 "from generate_series(1, 60) as n;"));
    db::Query q(QStringLiteral("dsMoneda"), connection);
    q.setSql(QStringLiteral("select moneda, discontinued from moneda order by moneda"));
    q.open();
    DataGrid grid(q, {{QStringLiteral("moneda")}}, nullptr);
    // Every signal the model sends is checked against its rows as it goes.
    const QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.resize(200, 150);
    grid.show();
    q.setCurrentRow(40);
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);

    // Its columns by name, in another order, one of them missing.
    const db::Result read = connection.read(QStringLiteral("select true as discontinued, 'X40' as moneda, 1 as extra "
                                                           "union all select false, 'A00', 2 order by 3"),
                                            {});
    // Query row 40 is replaced by read row 0, which must raise one dataChanged for row 40, no
    // reset, and leave the scroll and the current index as they were.
    q.replaceRows(40, 1, read, {0});
    EXPECT_EQ(q.value(40, q.columnIndex(QStringLiteral("moneda"))), QVariant(QStringLiteral("X40")));
    EXPECT_EQ(q.value(40, q.columnIndex(QStringLiteral("discontinued"))), QVariant(true));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 40);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(grid.currentIndex().row(), 40);

    // A row added above, one taken away above: the row stays the operator's.
    q.replaceRows(0, 0, read, {1});
    EXPECT_EQ(q.rowCount(), 61);
    EXPECT_EQ(q.currentRow(), 41);
    q.replaceRows(5, 1, read, {});
    EXPECT_EQ(q.currentRow(), 40);
    EXPECT_EQ(grid.currentIndex().row(), 40);
    EXPECT_EQ(grid.model()->rowCount(), 60);
    EXPECT_EQ(q.currentValue(QStringLiteral("moneda")), QVariant(QStringLiteral("X40")));
    // No step above may reset the model, since a reset would lose the grid's scroll and current
    // row.
    EXPECT_EQ(resets.size(), 0);

    // The operator's own row goes: the one after it stands in its place.
    q.replaceRows(40, 1, read, {});
    EXPECT_EQ(q.currentRow(), 40);
    EXPECT_EQ(grid.model()->rowCount(), 59);
}

} // namespace
