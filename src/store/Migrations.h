#pragma once

// The schema of a partition's database, as three named migrations.

#include "store/Migrator.h"

namespace taldo::store::Migrations {

// "v1" (tables ride, ride_chunk, library_workout, cache, outbox, setting and
// their indexes), then "v2" (ride.sourceEvents), then "v3" (outbox.seq, the
// order of queueing, numbered by the database).
const Migrator &migrator();

// The steps themselves, for building older files in tests.
void v1(SQLite::Database &db);
void v2(SQLite::Database &db);
void v3(SQLite::Database &db);

} // namespace taldo::store::Migrations
