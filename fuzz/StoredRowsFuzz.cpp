// Rows of the store's tables as a damaged or foreign database could hold
// them: any value of any SQLite type in any column. Reading a row gives its
// record or a RowDecodeError, nothing else; a record read is written and read
// back the same. The first byte picks the table; then, per column, a type
// byte and the value.

#include "Fuzz.h"

#include "core/support/RecordCoding.h"
#include "store/CacheRepository.h"
#include "store/Columns.h"
#include "store/LibraryRepository.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "store/StoreErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <cstring>

using namespace taldo;
using namespace taldo::store;

namespace {

template <sql::TableRecord T>
std::optional<T> readBack(SQLite::Database &db)
{
    SQLite::Statement select(db, "SELECT * FROM " + sql::quoted(T::tableName));
    FUZZ_CHECK(select.executeStep());
    try {
        return sql::readRow<T>(select);
    } catch (const RowDecodeError &) {
        return std::nullopt;
    }
}

template <sql::TableRecord T>
void row(fuzz::Input &input)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    std::string columns;
    for (const auto name : sql::columnNames<T>())
        columns += (columns.empty() ? "" : ", ") + sql::quoted(name);
    db.exec("CREATE TABLE " + sql::quoted(T::tableName) + " (" + columns + ")");

    SQLite::Statement insert(db, sql::insertText<T>());
    for (int i = 1; i <= static_cast<int>(sql::columnCount<T>()); ++i) {
        switch (input.u8() % 5) {
        case 0: insert.bind(i); break;
        case 1: insert.bind(i, static_cast<std::int64_t>(input.u32() | (static_cast<std::uint64_t>(input.u32()) << 32))); break;
        case 2: {
            const std::uint64_t raw = input.u32() | (static_cast<std::uint64_t>(input.u32()) << 32);
            double v;
            std::memcpy(&v, &raw, sizeof v);
            insert.bind(i, v);
            break;
        }
        case 3: {
            const auto text = input.take(input.u16());
            insert.bind(i, std::string(fuzz::text(text)));
            break;
        }
        default: {
            const auto blob = input.take(input.u16());
            insert.bind(i, blob.data(), static_cast<int>(blob.size()));
            break;
        }
        }
    }
    insert.exec();

    const auto record = readBack<T>(db);
    if (!record)
        return;
    db.exec("DELETE FROM " + sql::quoted(T::tableName));
    SQLite::Statement write(db, sql::insertText<T>());
    sql::bindAll(write, *record);
    write.exec();
    FUZZ_CHECK(readBack<T>(db) == record);
}

using Table = void (*)(fuzz::Input &);
constexpr std::array<Table, 6> tables{&row<RideRecord>, &row<RideChunkRow>, &row<OutboxItem>,
                                      &row<LibraryRow>, &row<CacheRow>,     &row<SettingRow>};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    tables[input.u8() % tables.size()](input);
    return 0;
}
