/*
 * Runs each database operation as a closure that owns its inputs, hands it with the shared writer
 * to readAsync or writeAsync, and awaits the result. The SQL neither orders nor filters by text:
 * reading all workouts fetches the rows unordered and sorts them in memory with Qt's collation.
 * Searching starts from that sorted list and keeps the hits, so they stay in library order.
 * Sorting compares names through a collator, while matching compares folded text, so the two treat
 * accents differently.
 */
#include "store/LibraryRepository.h"

#include "core/support/Text.h"
#include "store/AsyncAccess.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include "core/support/RecordCoding.h"

namespace taldo::store {
namespace {

// The length is passed explicitly, so the view need not end in a zero byte. Invalid UTF-8 becomes
// replacement characters rather than an error.
QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Lower-cased (case-folded), without diacritics, compatibility-decomposed
// (so width variants meet), independent of any locale.
QString folded(std::string_view s)
{
    // Splits "é" into "e" and a combining accent; a precomposed letter is not a mark itself, so
    // without this step the loop would keep its accent.
    const QString decomposed = qs(s).normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    // Walks UTF-16 code units: a character beyond the first 65,536 arrives as two surrogates,
    // neither of them a mark, and both are copied.
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
            continue;
        out += c;
    }
    // For example "É" is split into "E" and its accent, loses the accent above and leaves here as
    // "e".
    return out.toCaseFolded();
}

// Names as a file browser orders them: the user's locale (without one, the
// C locale collating bytes, the language of the interface), case aside and
// digits by value; ties broken by case and width, then by code units, so the
// order is fixed. Negative, zero or positive.
class NameOrder {
public:
    NameOrder()
    {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Spanish, QLocale::Spain);
        m_loose = QCollator(locale);
        m_loose.setNumericMode(true);
        m_loose.setCaseSensitivity(Qt::CaseInsensitive);
        m_loose.setIgnorePunctuation(false);
        // Copied after the settings above, so both collators share locale, numeric mode and
        // punctuation and differ in case alone. A setting added below this line would reach only
        // one of them.
        m_strict = m_loose;
        m_strict.setCaseSensitivity(Qt::CaseSensitive);
    }
    int compare(const QString &a, const QString &b) const
    {
        // "Ride 2" sorts before "Ride 10" here, because 2 < 10. "ride" and "Ride" give 0 and go on
        // to the strict collator; what still ties is compared by code units, so 0 is left only for
        // identical texts.
        int c = m_loose.compare(a, b);
        if (c == 0)
            c = m_strict.compare(a, b);
        if (c == 0)
            c = a.compare(b);
        return c;
    }

private:
    QCollator m_loose;
    QCollator m_strict;
};

} // namespace

void LibraryRepository::sortInLibraryOrder(std::vector<core::LibraryWorkout> &workouts)
{
    const NameOrder order;
    // Sort key with the name and id text converted once, rather than at each comparison. The
    // pointer leads into `workouts`, which must not grow or shrink until the workouts have been
    // moved out.
    struct Keyed {
        QString name;
        std::string idText;
        core::LibraryWorkout *workout;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(workouts.size());
    for (auto &w : workouts)
        keyed.push_back({qs(w.name), w.id.toString(), &w});
    // Only the keys change places; the workouts stay where they are, so the pointers remain valid
    // during the sort.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        const int c = order.compare(a.name, b.name);
        if (c != 0)
            return c < 0;
        // Reached when the names are identical; entries with the same id text as well keep their
        // input order.
        return a.idText < b.idText;
    });
    std::vector<core::LibraryWorkout> sorted;
    sorted.reserve(workouts.size());
    // Leaves the elements of `workouts` moved-from, which is why the whole vector is replaced
    // right after the loop.
    for (auto &k : keyed)
        sorted.push_back(std::move(*k.workout));
    workouts = std::move(sorted);
}

void LibraryRepository::sortNamesInLibraryOrder(std::vector<std::string> &names)
{
    const NameOrder order;
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    // std::move is only a cast here: the string is taken when the pair is built, after qs(name)
    // has already produced its QString.
    for (auto &name : names)
        keyed.emplace_back(qs(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto &a, const auto &b) { return order.compare(a.first, b.first) < 0; });
    // The strings were moved into `keyed`, so the emptied ones are dropped before the sorted ones
    // return. Duplicates are kept.
    names.clear();
    for (auto &k : keyed)
        names.push_back(std::move(k.second));
}

bool LibraryRepository::matches(const core::LibraryWorkout &workout, std::string_view trimmedQuery)
{
    // Query and fields pass through the same folding, so "cafe" finds "Café". A query that folds
    // to nothing is contained in every text and matches each workout; a workout without a folder
    // is tested as if its folder were empty text.
    const QString query = folded(trimmedQuery);
    if (folded(workout.name).contains(query) || folded(workout.description).contains(query) ||
        folded(workout.folder.value_or("")).contains(query))
        return true;
    // Tags are tested one at a time, so a query cannot match across the end of one tag and the
    // start of the next.
    return std::any_of(workout.tags.begin(), workout.tags.end(),
                       [&](const std::string &tag) { return folded(tag).contains(query); });
}

QCoro::Task<> LibraryRepository::save(core::LibraryWorkout workout) const
{
    // The row is built before the closure is handed over and is owned by it. Its id, name, folder
    // and time come from the same workout that goes into the JSON column, which keeps the columns
    // in step with it.
    auto work = [row = LibraryRow::from(workout)](SQLite::Database &db) { sql::saveRow(db, row); };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<std::optional<core::LibraryWorkout>> LibraryRepository::get(core::Uuid id) const
{
    // The return type is spelled out because the two return statements have different types, which
    // a lambda cannot deduce. An unknown id gives no value, not an error.
    auto work = [id](SQLite::Database &db) -> std::optional<core::LibraryWorkout> {
        SQLite::Statement s(db, "SELECT * FROM library_workout WHERE id = ?");
        sql::bindValue(s, 1, id);
        if (!s.executeStep())
            return std::nullopt;
        return sql::readRow<LibraryRow>(s).workout;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<core::LibraryWorkout>> LibraryRepository::all() const
{
    auto work = [](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT * FROM library_workout");
        std::vector<core::LibraryWorkout> out;
        while (s.executeStep())
            out.push_back(sql::readRow<LibraryRow>(s).workout);
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    auto workouts = co_await std::move(task);
    // Sorts after the read has finished, outside the database closure.
    sortInLibraryOrder(workouts);
    co_return workouts;
}

QCoro::Task<std::vector<core::LibraryWorkout>> LibraryRepository::search(std::string query) const
{
    const std::string trimmed(core::text::trimmed(query));
    auto task = all();
    auto workouts = co_await std::move(task);
    // Spares the folding of every workout; an empty query would match them all anyway.
    if (trimmed.empty())
        co_return workouts;
    std::vector<core::LibraryWorkout> kept;
    for (auto &w : workouts)
        if (matches(w, trimmed))
            kept.push_back(std::move(w));
    co_return kept;
}

QCoro::Task<> LibraryRepository::remove(core::Uuid id) const
{
    // The number of deleted rows is not looked at, so removing an unknown id completes normally.
    auto work = [id](SQLite::Database &db) {
        SQLite::Statement s(db, "DELETE FROM library_workout WHERE id = ?");
        sql::bindValue(s, 1, id);
        s.exec();
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

} // namespace taldo::store

TALDO_RECORD_CODER(taldo::store::LibraryRow);
