#pragma once
// The PostgreSQL layout: the same numbered migrations as the SQLite file, written for PostgreSQL. The
// version is kept in a one-row table; concurrent start-ups of several instances take turns on an
// advisory lock, so no step ever runs twice.

#include "server/backend/Result.h"

#include <pqxx/pqxx>

namespace quorzy::backend {

int currentPgSchemaVersion();

// Brings the database up to the current version, each step in its own transaction; a database written by
// a newer server is refused.
Result<Done> migratePgSchema(pqxx::connection& connection);

} // namespace quorzy::backend
