#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "api/models/CalibProtocolOut.h"
#include "api/models/MetabolicOut.h"
#include "api/models/PlanCalendarPlanned.h"
#include "app/support/MessageTone.h"
#include "core/support/Instant.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace taldo::app {

class AppModel;

// The model of the tests screen: the cached catalogue of threshold tests on
// the bike, the QV-7 profile with its battery and the QV-7 visits planned
// from today on; scheduling a test or the battery, and starting a test or a
// visit as a ride. Main thread.
//
// Operations run while others wait at the server: the keys of the running
// ones are kept together, so that a card stays busy until its own operation
// ends (one slot would free a card when another operation finished first).
class TestsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using MessageTone = app::MessageTone;
    struct Message {
        std::string text;
        MessageTone tone = MessageTone::neutral;
        friend bool operator==(const Message &, const Message &) = default;
    };

    static constexpr std::string_view metabolicKey = "metabolic";
    static constexpr std::string_view offlineRefusal = "Programar necesita conexión con TALDO.";

    explicit TestsModel(QObject *parent = nullptr);

    const std::vector<api::CalibProtocolOut> &protocols() const { return m_protocols; }
    const std::optional<core::Instant> &protocolsFetchedAt() const { return m_protocolsFetchedAt; }
    const std::optional<api::MetabolicOut> &metabolic() const { return m_metabolic; }
    const std::optional<core::Instant> &metabolicFetchedAt() const { return m_metabolicFetchedAt; }
    const std::vector<api::PlanCalendarPlanned> &upcomingVisits() const { return m_upcomingVisits; }
    const std::set<std::string> &busy() const { return m_busy; }
    bool isBusy(std::string_view key) const { return m_busy.count(std::string(key)) > 0; }
    const std::optional<Message> &message() const { return m_message; }
    void setMessage(std::optional<Message> message);

    // Rereads the catalogue, the profile and the visits from the cache.
    QCoro::Task<void> load(AppModel &app);
    // Loads, pulls the catalogue and the profile when online with an
    // account, and loads again.
    QCoro::Task<void> refresh(AppModel &app);
    QCoro::Task<void> schedule(std::string protocolId, std::string date, AppModel &app);
    QCoro::Task<void> scheduleMetabolic(std::string start, AppModel &app);
    QCoro::Task<void> doNow(api::CalibProtocolOut protocol, AppModel &app);
    QCoro::Task<void> doVisit(api::PlanCalendarPlanned visit, AppModel &app);

signals:
    void changed();
    void messageChanged();

private:
    template <class T>
    void set(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }
    void begin(const std::string &key);
    void end(const std::string &key);
    QCoro::Task<void> refreshCalendar(AppModel &app);

    std::vector<api::CalibProtocolOut> m_protocols;
    std::optional<core::Instant> m_protocolsFetchedAt;
    std::optional<api::MetabolicOut> m_metabolic;
    std::optional<core::Instant> m_metabolicFetchedAt;
    std::vector<api::PlanCalendarPlanned> m_upcomingVisits;
    std::set<std::string> m_busy;
    std::optional<Message> m_message;
};

} // namespace taldo::app
