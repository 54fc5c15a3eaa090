/*
 * Keeps a copy of the draft's items as list rows and turns edits into new lists for the draft. An
 * edit finds its item and step by id in the draft, builds a changed list with StepListEditor and
 * hands it to setItems; it does not touch m_items, which refresh brings up to date when the draft
 * emits itemsChanged. Reads go from m_items through data to stepData, with the rules for the
 * fields taken from StepFormRow. Picker labels, shown indexes and index setters all count in the
 * same StepFormRow lists, so they must share one order. Without a draft, edits do nothing.
 */
#include "app/screens/library/StepListModel.h"

#include "app/models/WorkoutDraft.h"
#include "app/screens/library/DurationFormat.h"
#include "app/screens/library/LocaleNumber.h"
#include "app/screens/library/RepeatStepsModel.h"
#include "app/screens/library/StepFormRow.h"
#include "app/screens/library/StepListEditor.h"
#include "app/support/ViewValues.h"
#include "app/support/SentenceStart.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace taldo::app {

using core::LocalStep;
using Row = StepFormRow;

namespace {


std::optional<core::Uuid> uuid(const QString &text) { return core::Uuid::parse(text.toStdString()); }

// Linear search for the first entry whose member equals the value: a match on the third entry
// gives 2. No match gives -1, a value the index setters ignore.
int indexIn(const auto &entries, auto value, auto member)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].*member == value)
            return static_cast<int>(i);
    return -1;
}

} // namespace

StepListModel::StepListModel(QObject *parent) : QAbstractListModel(parent) {}

// Defined here, where RepeatStepsModel is a complete type: the header only declares it, and the
// unique_ptrs in m_inner need its destructor.
StepListModel::~StepListModel() = default;

void StepListModel::setDraft(WorkoutDraft *draft)
{
    if (draft == m_draft)
        return;
    // Cut the old draft's signals first, so that it can no longer refresh this model once m_draft
    // points elsewhere.
    disconnect(m_itemsConnection);
    disconnect(m_editorConnection);
    beginResetModel();
    m_draft = draft;
    m_items.clear();
    // The repeat models were made with the old draft's pointer, so they go along with the rows;
    // otherwise refresh would reuse one for a repeat with the same id.
    m_inner.clear();
    endResetModel();
    if (draft) {
        m_itemsConnection = connect(draft, &WorkoutDraft::itemsChanged, this, &StepListModel::refresh);
        m_editorConnection = connect(draft, &WorkoutDraft::editorChanged, this, &StepListModel::errorTextChanged);
        refresh();
    }
    emit draftChanged();
    emit errorTextChanged();
}

QString StepListModel::errorText() const
{
    if (!m_draft || !m_draft->editor().stepsError)
        return {};
    return qs(sentenceStart(*m_draft->editor().stepsError));
}

// Built in the order of Row::kinds(), the list KindIndexRole searches and setKind indexes; a
// picker that sorted these labels would set the wrong kind.
QStringList StepListModel::kindLabels()
{
    QStringList labels;
    for (const auto &entry : Row::kinds())
        labels << qs(entry.label);
    return labels;
}

QStringList StepListModel::targetLabels()
{
    QStringList labels;
    for (const auto &entry : Row::targetChoices())
        labels << qs(entry.label);
    return labels;
}

// Works in three stages: repeat models first, then the row signals, then the disposal of models
// whose repeat is gone. With the same ids in the same order only changed rows are announced; an
// added, removed or moved item resets the whole model.
void StepListModel::refresh()
{
    // One branch is a temporary, so the conditional yields a vector of its own, and the reference
    // keeps it alive for the whole method.
    const auto &items = m_draft ? m_draft->editableItems() : std::vector<EditableItem>{};
    // Each repeat keeps its steps model while it stays in the list. The
    // models are current before the rows are announced: a view reads a
    // repeat's steps model once, when its row comes.
    std::map<core::Uuid, std::unique_ptr<RepeatStepsModel>> inner;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto &item = items[i];
        if (!item.times)
            continue;
        // A model moved out leaves a null pointer under its id in m_inner, which the last loop
        // skips.
        auto found = m_inner.find(item.id);
        auto model = found != m_inner.end() ? std::move(found->second)
                                             : std::make_unique<RepeatStepsModel>(m_draft.data(), this);
        // The position is passed again because a kept repeat may have moved: one that goes from
        // row 2 to row 0 gets 0 here.
        model->update(item, i);
        inner.emplace(item.id, std::move(model));
    }
    auto gone = std::exchange(m_inner, std::move(inner));

    // Compares lengths as well as ids, so going from A, B to A, B, C counts as a different list,
    // and so does B, A.
    const bool sameRows = std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(),
                                     [](const EditableItem &a, const EditableItem &b) { return a.id == b.id; });
    if (sameRows) {
        // m_items holds the new values before the first dataChanged goes out, since a view may
        // call data() from within the signal.
        const auto old = std::exchange(m_items, items);
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (!(old[i] == m_items[i])) {
                const auto at = index(static_cast<int>(i));
                emit dataChanged(at, at);
            }
    } else {
        beginResetModel();
        m_items = items;
        endResetModel();
    }
    // Views may still hold a pointer read through InnerRole, so a dropped model is deleted later
    // from the event loop. release() gives up ownership first, or the unique_ptr would delete it
    // as well.
    for (auto &[id, model] : gone)
        if (model)
            model.release()->deleteLater();
}

int StepListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

StepActions StepListModel::actionsFor(std::size_t index) const
{
    return m_draft ? StepListEditor::itemActions(*m_draft, index) : StepActions{};
}

// Answers the item's own roles first and lets the rest fall through to the item's first step. For
// a repeat row, StepIdRole and the field roles therefore describe the first inner step, while the
// Can roles are about the repeat itself. An item without steps has no value for the step roles,
// the Can roles included.
QVariant StepListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_items.size())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto &item = m_items[row];
    switch (role) {
    case ItemIdRole:
        return qs(item.id.toString());
    case IsRepeatRole:
        return item.times.has_value();
    case TimesRole:
        // The count is 64-bit and this role an int, so it is pinned to the int range: 3000000000
        // reads as 2147483647.
        return static_cast<int>(std::clamp<std::int64_t>(StepListEditor::count(item), std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    case TimesTextRole:
        return LocaleNumber::wholeText(StepListEditor::count(item));
    case InnerRole: {
        const auto found = m_inner.find(item.id);
        // The pointer is lent: m_inner keeps ownership. A plain step has no entry and gives an
        // invalid QVariant.
        return found == m_inner.end() ? QVariant() : QVariant::fromValue<QObject *>(found->second.get());
    }
    default:
        break;
    }
    if (item.steps.empty())
        return {};
    return stepData(item.steps.front(), actionsFor(row), role);
}

QVariant StepListModel::stepData(const EditableStep &row, const StepActions &actions, int role)
{
    const LocalStep &step = row.step;
    switch (role) {
    case StepIdRole:
        return qs(row.id.toString());
    case KindIndexRole:
        return indexIn(Row::kinds(), step.kind, &Row::KindEntry::kind);
    case DurationTextRole:
        // The duration is offered in two notations, here through DurationFormat and in
        // SecondsTextRole as a number; setDurationText and setNumber write them back to the same
        // member.
        return qs(DurationFormat::format(Row::number(step, &LocalStep::duration_s, Row::shownDuration)));
    case SecondsTextRole:
        return LocaleNumber::text(Row::number(step, &LocalStep::duration_s, Row::shownDuration));
    case HasDistanceRole:
        return Row::showsDistance(step);
    case MetersTextRole:
        return LocaleNumber::text(Row::number(step, &LocalStep::distance_m, Row::shownDistance));
    case TargetChoiceRole:
        return indexIn(Row::targetChoices(), Row::targetChoice(step), &Row::ChoiceEntry::choice);
    case HasTargetRole:
        return step.target.has_value();
    case UnitLabelsRole: {
        QStringList labels;
        for (const auto &unit : Row::unitsOf(step))
            labels << qs(unit.label);
        return labels;
    }
    case UnitIndexRole:
        // Searches by the unit's value, not its label. The position counts in the same list as
        // UnitLabelsRole.
        return indexIn(Row::unitsOf(step), std::string_view(Row::unit(step)), &Row::Unit::value);
    case ShowUnitPickerRole:
        return Row::showsUnitPicker(step);
    case HasRampRole:
        return Row::showsRampFields(step);
    case ShowRampToggleRole:
        return Row::showsRampToggle(step);
    case FromTextRole:
        return LocaleNumber::text(Row::rampValue(step, Row::RampEnd::from));
    case ToTextRole:
        return LocaleNumber::text(Row::rampValue(step, Row::RampEnd::to));
    case LoTextRole:
        return LocaleNumber::text(Row::targetValue(step, Row::End::lo));
    case HiTextRole:
        return LocaleNumber::text(Row::targetValue(step, Row::End::hi));
    case HasCadenceRole:
        return Row::cadenceOn(step);
    case CadenceLoTextRole:
        return LocaleNumber::text(Row::cadenceValue(step, Row::End::lo));
    case CadenceHiTextRole:
        return LocaleNumber::text(Row::cadenceValue(step, Row::End::hi));
    case NameRole:
        return qs(Row::optional(step, &LocalStep::name));
    case NotesRole:
        return qs(Row::optional(step, &LocalStep::notes));
    case CanMoveUpRole:
        return actions.moveUp.has_value();
    case CanMoveDownRole:
        return actions.moveDown.has_value();
    case CanDuplicateRole:
        return actions.duplicate.has_value();
    case CanDeleteRole:
        return actions.delete_.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> StepListModel::roleNames() const { return names(); }

QHash<int, QByteArray> StepListModel::names()
{
    return {{ItemIdRole, "itemId"},
            {StepIdRole, "stepId"},
            {IsRepeatRole, "isRepeat"},
            {TimesRole, "times"},
            {TimesTextRole, "timesText"},
            {InnerRole, "inner"},
            {KindIndexRole, "kindIndex"},
            {DurationTextRole, "durationText"},
            {SecondsTextRole, "secondsText"},
            {HasDistanceRole, "hasDistance"},
            {MetersTextRole, "metersText"},
            {TargetChoiceRole, "targetChoice"},
            {HasTargetRole, "hasTarget"},
            {UnitLabelsRole, "unitLabels"},
            {UnitIndexRole, "unitIndex"},
            {ShowUnitPickerRole, "showUnitPicker"},
            {HasRampRole, "hasRamp"},
            {ShowRampToggleRole, "showRampToggle"},
            {FromTextRole, "fromText"},
            {ToTextRole, "toText"},
            {LoTextRole, "loText"},
            {HiTextRole, "hiText"},
            {HasCadenceRole, "hasCadence"},
            {CadenceLoTextRole, "cadenceLoText"},
            {CadenceHiTextRole, "cadenceHiText"},
            {NameRole, "name"},
            {NotesRole, "notes"},
            {CanMoveUpRole, "canMoveUp"},
            {CanMoveDownRole, "canMoveDown"},
            {CanDuplicateRole, "canDuplicate"},
            {CanDeleteRole, "canDelete"}};
}

// ---- edits ---------------------------------------------------------------------

std::optional<StepListModel::Place> StepListModel::find(const QString &itemId, const QString &stepId) const
{
    // The lookup runs on the draft's present list, not on m_items, and its result is good only
    // until the next setItems. An empty stepId stands for the first step and is not checked
    // against the item's steps; editStep does that itself.
    const auto item = uuid(itemId);
    if (!m_draft || !item)
        return std::nullopt;
    const auto &items = m_draft->editableItems();
    const auto index = StepListEditor::indexOf(items, *item);
    if (!index)
        return std::nullopt;
    if (stepId.isEmpty())
        return Place{*index, 0};
    const auto step = uuid(stepId);
    const auto stepIndex = step ? StepListEditor::stepIndexOf(items[*index], *step) : std::nullopt;
    if (!stepIndex)
        return std::nullopt;
    return Place{*index, *stepIndex};
}

// Shared path of the single-step setters: edit gets the current step and returns the changed one,
// or nullopt to refuse. On a refusal or an id that is not found the draft is not touched and the
// result is false; true means a new list was handed over, even if it equals the old one.
template <class F>
bool StepListModel::editStep(const QString &itemId, const QString &stepId, F edit)
{
    const auto place = find(itemId, stepId);
    if (!place)
        return false;
    const auto &items = m_draft->editableItems();
    // Catches index 0, which find returns for an empty stepId, on an item without steps.
    if (place->stepIndex >= items[place->index].steps.size())
        return false;
    auto step = edit(items[place->index].steps[place->stepIndex].step);
    if (!step)
        return false;
    m_draft->setItems(StepListEditor::withStep(items, place->index, place->stepIndex, std::move(*step)));
    return true;
}

void StepListModel::setKind(const QString &itemId, const QString &stepId, int index)
{
    const auto &kinds = Row::kinds();
    if (index < 0 || static_cast<std::size_t>(index) >= kinds.size())
        return;
    editStep(itemId, stepId,
             [&](const LocalStep &s) { return std::optional(Row::withKind(s, kinds[static_cast<std::size_t>(index)].kind)); });
}

bool StepListModel::setDurationText(const QString &itemId, const QString &stepId, const QString &text)
{
    return editStep(itemId, stepId, [&](const LocalStep &s) -> std::optional<LocalStep> {
        try {
            return Row::withNumber(s, &LocalStep::duration_s, DurationFormat::Strategy::parse(text.toStdString()));
        } catch (const DurationFormat::FormatError &) {
            return std::nullopt;
        }
    });
}

bool StepListModel::setNumber(const QString &itemId, const QString &stepId, const QString &field, const QString &text)
{
    // Text that does not read as a number is refused before any lookup. An unknown field name is
    // refused inside the edit and gives false too.
    const auto value = LocaleNumber::read(text);
    if (!value)
        return false;
    const double v = *value;
    return editStep(itemId, stepId, [&](const LocalStep &s) -> std::optional<LocalStep> {
        if (field == u"seconds") {
            // The duration text cannot write 2^63 s or more.
            if (v >= DurationFormat::limit)
                return std::nullopt;
            return Row::withNumber(s, &LocalStep::duration_s, v);
        }
        if (field == u"meters")
            return Row::withNumber(s, &LocalStep::distance_m, v);
        if (field == u"lo" || field == u"hi")
            return Row::withTargetValue(s, field == u"lo" ? Row::End::lo : Row::End::hi, v);
        if (field == u"from" || field == u"to")
            return Row::withRampValue(s, field == u"from" ? Row::RampEnd::from : Row::RampEnd::to, v);
        if (field == u"cadenceLo" || field == u"cadenceHi")
            return Row::withCadenceValue(s, field == u"cadenceLo" ? Row::End::lo : Row::End::hi, v);
        return std::nullopt;
    });
}

void StepListModel::setTargetChoice(const QString &itemId, const QString &stepId, int index)
{
    const auto &choices = Row::targetChoices();
    if (index < 0 || static_cast<std::size_t>(index) >= choices.size())
        return;
    editStep(itemId, stepId, [&](const LocalStep &s) {
        return std::optional(Row::withTargetChoice(s, choices[static_cast<std::size_t>(index)].choice));
    });
}

void StepListModel::setUnit(const QString &itemId, const QString &stepId, int index)
{
    editStep(itemId, stepId, [&](const LocalStep &s) -> std::optional<LocalStep> {
        const auto &units = Row::unitsOf(s);
        // Checked inside the edit, unlike the kind and target pickers, because the units on offer
        // depend on the step.
        if (index < 0 || static_cast<std::size_t>(index) >= units.size())
            return std::nullopt;
        return Row::withUnit(s, std::string(units[static_cast<std::size_t>(index)].value));
    });
}

void StepListModel::setRamp(const QString &itemId, const QString &stepId, bool on)
{
    editStep(itemId, stepId, [&](const LocalStep &s) { return std::optional(Row::withRamp(s, on)); });
}

void StepListModel::setCadence(const QString &itemId, const QString &stepId, bool on)
{
    editStep(itemId, stepId, [&](const LocalStep &s) { return std::optional(Row::withCadence(s, on)); });
}

void StepListModel::setText(const QString &itemId, const QString &stepId, const QString &field, const QString &text)
{
    // Picks the member to write; an unknown field name leaves it null and nothing happens.
    const auto member = field == u"name" ? &LocalStep::name : field == u"notes" ? &LocalStep::notes : nullptr;
    if (!member)
        return;
    editStep(itemId, stepId,
             [&](const LocalStep &s) { return std::optional(Row::withOptional(s, member, text.toStdString())); });
}

bool StepListModel::setCountText(const QString &itemId, const QString &text)
{
    const auto times = LocaleNumber::readWhole(text);
    const auto place = find(itemId, {});
    if (!times || !place)
        return false;
    // The number goes on as read, with no limit applied in this method, while setCount clamps.
    m_draft->setItems(StepListEditor::withCount(m_draft->editableItems(), place->index, *times));
    return true;
}

void StepListModel::setCount(const QString &itemId, int times)
{
    const auto place = find(itemId, {});
    if (!place)
        return;
    // Kept within the editor's limits: 0 becomes 1 and 150 becomes 100.
    const auto clamped = std::clamp<std::int64_t>(times, StepListEditor::countMin, StepListEditor::countMax);
    m_draft->setItems(StepListEditor::withCount(m_draft->editableItems(), place->index, clamped));
}

void StepListModel::act(const QString &itemId, const QString &stepId, const QString &action)
{
    const auto place = find(itemId, stepId);
    if (!place)
        return;
    // The same action names serve both levels: without a stepId they act on the whole item, with
    // one on a step within it. This local must outlive the call below, because chosen points into
    // it.
    const auto actions = stepId.isEmpty() ? StepListEditor::itemActions(*m_draft, place->index)
                                          : StepListEditor::innerActions(*m_draft, place->index, place->stepIndex);
    const std::optional<StepActions::Action> *chosen = action == u"moveUp"      ? &actions.moveUp
                                                       : action == u"moveDown"  ? &actions.moveDown
                                                       : action == u"duplicate" ? &actions.duplicate
                                                       : action == u"delete"    ? &actions.delete_
                                                                                : nullptr;
    // A null pointer means an unknown action name, an empty optional an action that is not offered
    // at present.
    if (chosen && *chosen)
        (**chosen)();
}

void StepListModel::addStep()
{
    if (m_draft)
        m_draft->setItems(StepListEditor::appendStep(m_draft->editableItems()));
}

void StepListModel::addRepeat()
{
    if (m_draft)
        m_draft->setItems(StepListEditor::appendRepeat(m_draft->editableItems()));
}

void StepListModel::addStepToRepeat(const QString &itemId)
{
    if (const auto place = find(itemId, {}))
        m_draft->setItems(StepListEditor::appendInnerStep(m_draft->editableItems(), place->index));
}

} // namespace taldo::app
