#pragma once

#include "ble/BluezIdentity.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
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
    // The address of the fake's first adapter (the template's for "hci0").
    static constexpr const char *adapterAddress = "00:01:02:03:04:05";

    FakeBluez();
    ~FakeBluez() { stop(); }

    std::optional<std::string> start();
    void stop();

    // The one started by the test program.
    static FakeBluez &running();
    // bluetoothd dies without a word: no signal, no object removed.
    void crash();
    // A new bluetoothd (the running one crashes first) with the devices the
    // last one stored; its adapter "hci0" comes unpowered and is powered
    // 0.5 s later.
    std::optional<std::string> restart();

    // A peripheral described in the fake's JSON form, at a fresh address.
    static core::Uuid addDevice(const std::string &json);
    static void call(const char *method, const QVariantList &arguments);
    static QString address(const core::Uuid &id);
    // Every write of a characteristic, through whichever adapter, in order.
    static std::vector<std::vector<std::uint8_t>> writes(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                                                         const core::blecodec::BLEUUID &characteristic);
    static QString uuidText(const core::blecodec::BLEUUID &uuid) { return QString::fromStdString(uuid.raw()); }

private:
    std::optional<std::string> startBus();
    std::optional<std::string> startBluez(const QString &parameters);

    QTemporaryDir m_stateDir;
    QProcess m_daemon;
    std::unique_ptr<QProcess> m_bluez = std::make_unique<QProcess>();
};

} // namespace taldo::ble::test
