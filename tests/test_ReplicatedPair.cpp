/*
 * Checks that a transaction committed on the primary while the standby is held behind is lost at
 * promotion, and that the promoted standby then gives out the same transaction id again, so one id
 * names different rows on the two servers.
 */
#include "tests/harness/ReplicatedPair.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The trap a failover sets: rows the standby never received, and the ids of
// their transactions given out again once it is promoted.
TEST(ReplicatedPair, AStandbyHeldBehindAndPromotedGivesOutThePrimarysLastIdsAgain)
{
    ReplicatedPair pair;
    pair.execOnPrimary(QStringLiteral("create table probe (v int); insert into probe values (1)"));
    pair.waitForStandby();
    EXPECT_EQ(pair.scalarOnStandby(QStringLiteral("select string_agg(v::text, ',') from probe")), QStringLiteral("1"));

    pair.holdStandbyBehind();
    const qint64 lost =
        pair.scalarOnPrimary(QStringLiteral("insert into probe values (2) returning txid_current()")).toLongLong();
    ASSERT_GT(lost, 0);
    pair.promoteStandby();
    // commitWithTransactionId returns the id it committed under, so getting lost back means the
    // promoted standby reused the id.
    EXPECT_EQ(pair.commitWithTransactionId(lost, QStringLiteral("insert into probe values (3)")), lost);

    // The 64-bit id is narrowed to a row's xmin, so one query finds row 2 on the primary and row 3
    // on the standby.
    const QString rowsOfLost = QStringLiteral("select string_agg(v::text, ',' order by v) from probe "
                                              "where xmin = xid('%1'::xid8)")
                                   .arg(lost);
    EXPECT_EQ(pair.scalarOnPrimary(rowsOfLost), QStringLiteral("2"));
    EXPECT_EQ(pair.scalarOnStandby(rowsOfLost), QStringLiteral("3"));
    EXPECT_EQ(pair.scalarOnStandby(QStringLiteral("select string_agg(v::text, ',' order by v) from probe")),
              QStringLiteral("1,3"));

    pair.stopPrimary();
    EXPECT_THROW(pair.scalarOnPrimary(QStringLiteral("select 1")), std::runtime_error);
}

} // namespace
