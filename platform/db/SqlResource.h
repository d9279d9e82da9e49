#pragma once

#include <QString>

namespace db {

// The statement compiled into the program from the .sql file at path (as in
// the source tree, e.g. "scan/u_dmWMS.dsDocWMS.sql"), exactly as written:
// nothing is trimmed, so the server gets the file's bytes. A statement left
// out of the build is an Error naming it.
QString sqlResource(const QString& path);

} // namespace db
