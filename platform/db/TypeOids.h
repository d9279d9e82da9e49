#pragma once

#include <libpq-fe.h>

// Type OIDs of the server's built-in types (pg_type.dat) that the client
// sends parameters as or reads results of. They are fixed across servers.
namespace db::typeoid {

constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kDate = 1082;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;
constexpr Oid kNumeric = 1700;

} // namespace db::typeoid
