#include "store/Migrations.h"

namespace taldo::store::Migrations {

void v1(SQLite::Database &db)
{
    db.exec("CREATE TABLE ride ("
            "id BLOB NOT NULL PRIMARY KEY, "
            "athleteId TEXT NOT NULL, "
            "state TEXT NOT NULL, "
            "program TEXT NOT NULL, "
            "ftpUsedW DOUBLE, "
            "mode TEXT NOT NULL, "
            "devices TEXT NOT NULL, "
            "startedAtMs INTEGER, "
            "utcOffsetMin INTEGER NOT NULL, "
            "playerState TEXT, "
            "laps TEXT NOT NULL, "
            "pauses TEXT NOT NULL, "
            "overlay TEXT NOT NULL, "
            "sampleCount INTEGER NOT NULL, "
            "fitPath TEXT, "
            "activityId TEXT, "
            "uploadedAt DOUBLE, "
            "discardAfter DOUBLE, "
            "updatedAt DOUBLE NOT NULL, "
            "summary TEXT)");
    db.exec("CREATE INDEX ride_on_state_updatedAt ON ride(state, updatedAt)");
    db.exec("CREATE INDEX ride_on_startedAtMs ON ride(startedAtMs)");
    db.exec("CREATE TABLE ride_chunk ("
            "rideId BLOB NOT NULL, "
            "seq INTEGER NOT NULL, "
            "samples TEXT NOT NULL, "
            "PRIMARY KEY (rideId, seq))");
    db.exec("CREATE TABLE library_workout ("
            "id BLOB NOT NULL PRIMARY KEY, "
            "name TEXT NOT NULL, "
            "folder TEXT, "
            "updatedAt DOUBLE NOT NULL, "
            "workout TEXT NOT NULL)");
    db.exec("CREATE TABLE cache ("
            "\"key\" TEXT NOT NULL PRIMARY KEY, "
            "value BLOB NOT NULL, "
            "fetchedAt DOUBLE NOT NULL)");
    db.exec("CREATE TABLE outbox ("
            "id BLOB NOT NULL PRIMARY KEY, "
            "kind TEXT NOT NULL, "
            "payload BLOB NOT NULL, "
            "attempts INTEGER NOT NULL, "
            "nextAttempt DOUBLE NOT NULL, "
            "lastError TEXT, "
            "state TEXT NOT NULL, "
            "createdAt DOUBLE NOT NULL, "
            "updatedAt DOUBLE NOT NULL)");
    db.exec("CREATE INDEX outbox_on_state_nextAttempt ON outbox(state, nextAttempt)");
    db.exec("CREATE TABLE setting ("
            "\"key\" TEXT NOT NULL PRIMARY KEY, "
            "value BLOB NOT NULL)");
}

void v2(SQLite::Database &db)
{
    db.exec("ALTER TABLE ride ADD COLUMN sourceEvents TEXT NOT NULL DEFAULT '[]'");
}

// The outbox's order is the order its items were queued in, kept by the
// database itself: a clock set back between two queueings, or two items of
// the same second, must not let a later change overtake an earlier one.
// Items already queued are numbered in the order they were read so far
// (creation time, then id); every new row takes the next number.
void v3(SQLite::Database &db)
{
    db.exec("ALTER TABLE outbox ADD COLUMN seq INTEGER NOT NULL DEFAULT 0");
    db.exec("UPDATE outbox SET seq = (SELECT count(*) FROM outbox AS o WHERE o.createdAt < outbox.createdAt OR "
            "(o.createdAt = outbox.createdAt AND o.id <= outbox.id))");
    db.exec("CREATE TRIGGER outbox_takes_next_seq AFTER INSERT ON outbox WHEN NEW.seq = 0 BEGIN "
            "UPDATE outbox SET seq = (SELECT max(seq) FROM outbox) + 1 WHERE rowid = NEW.rowid; END");
}

namespace {

Migrator build()
{
    Migrator m;
    m.registerMigration("v1", v1);
    m.registerMigration("v2", v2);
    m.registerMigration("v3", v3);
    return m;
}

} // namespace

const Migrator &migrator()
{
    static const Migrator instance = build();
    return instance;
}

} // namespace taldo::store::Migrations
