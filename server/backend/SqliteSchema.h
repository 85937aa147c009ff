#pragma once
// The database layout as an ordered list of migrations; the database's user_version records how many ran.

#include "server/backend/Result.h"
#include "server/backend/SqliteConnection.h"

namespace quorzy::backend {

// The version a fully migrated database has.
int currentSchemaVersion();

// Brings the database up to the current version, each step in its own transaction. A database written by a
// newer server is refused rather than guessed at.
Result<Done> migrateSchema(SqliteConnection& connection);

} // namespace quorzy::backend
