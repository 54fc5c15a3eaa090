#pragma once

// The athlete's workout library (table "library_workout"). Every workout is
// returned from its JSON column alone; the other columns serve the key and
// inspection. A small copyable value over the database's writer; operations
// are asynchronous and pass every error to the caller unchanged. Writes no log.

#include "core/structure/LibraryWorkout.h"
#include "store/Columns.h"
#include "store/Database.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace taldo::store {

struct LibraryRow {
    core::Uuid id;
    std::string name;
    std::optional<std::string> folder;
    core::Instant updatedAt;
    core::LibraryWorkout workout;

    static LibraryRow from(const core::LibraryWorkout &w) { return {w.id, w.name, w.folder, w.updated_at, w}; }

    static constexpr std::string_view tableName = "library_workout";
    template <class Self = LibraryRow>
    static auto columns()
    {
        return std::tuple{sql::column("id", &Self::id), sql::column("name", &Self::name),
                          sql::column("folder", &Self::folder), sql::column("updatedAt", &Self::updatedAt),
                          sql::column("workout", &Self::workout, sql::JsonText{})};
    }
    template <class Self = LibraryRow>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id), field("name", &Self::name),
                          field("folder", &Self::folder), field("updatedAt", &Self::updatedAt),
                          field("workout", &Self::workout)};
    }
    friend bool operator==(const LibraryRow &, const LibraryRow &) = default;
};

class LibraryRepository {
public:
    explicit LibraryRepository(const Database &db) : m_writer(db.writer()) {}

    // Stores the workout under its id (update, or insert when new).
    QCoro::Task<> save(core::LibraryWorkout workout) const;
    QCoro::Task<std::optional<core::LibraryWorkout>> get(core::Uuid id) const;
    // Every workout in library order: names as a file browser orders them
    // (case and width aside, digits by value), then id text.
    QCoro::Task<std::vector<core::LibraryWorkout>> all() const;
    // The workouts whose name, description, folder or a tag contains the
    // trimmed query, ignoring case and diacritics; all of them for an empty query.
    QCoro::Task<std::vector<core::LibraryWorkout>> search(std::string query) const;
    // (The spelling "delete" is a C++ keyword.)
    QCoro::Task<> remove(core::Uuid id) const;

    // The orderings and the match, for tests and the library screen.
    static void sortInLibraryOrder(std::vector<core::LibraryWorkout> &workouts);
    // Texts (folder names) in the order of workout names.
    static void sortNamesInLibraryOrder(std::vector<std::string> &names);
    static bool matches(const core::LibraryWorkout &workout, std::string_view trimmedQuery);

private:
    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store

TALDO_COMPILED_RECORD(taldo::store::LibraryRow);
