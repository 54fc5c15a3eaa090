#pragma once

#include "ble/BluezIdentity.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::ble::test {

// The fake bluetoothd of tests/fixtures/ble/fake_bluez.py on a private bus,
// and its knobs. start() must run before anything opens the system bus or
// touches Qt Bluetooth (Qt caches what it reads from the environment then);
// it adds the adapter "hci0" and gives the reason it failed, if it did.
class FakeBluez {
public:
    ~FakeBluez() { stop(); }

    std::optional<std::string> start();
    void stop();

    // A peripheral described in the fake's JSON form, at a fresh address.
    static core::Uuid addDevice(const std::string &json);
    static void call(const char *method, const QVariantList &arguments);
    static QString address(const core::Uuid &id);
    static QString uuidText(const core::blecodec::BLEUUID &uuid) { return QString::fromStdString(uuid.raw()); }

private:
    std::optional<std::string> startBus();
    std::optional<std::string> startBluez();

    QProcess m_daemon;
    QProcess m_bluez;
};

} // namespace taldo::ble::test
