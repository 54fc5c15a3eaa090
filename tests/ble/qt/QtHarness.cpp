/*
 * Puts the link harness on top of the fake bluetoothd: its actions become D-Bus calls to the fake,
 * and a Qt central on a separate thread sees their effect through BlueZ's interface. The
 * constructor powers the adapter and waits until the central knows its state, so a test starts
 * from a settled radio. Devices live in the shared fake, not in the harness, and nothing here
 * removes them when the harness goes.
 */
#include "QtHarness.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>

#include <nlohmann/json.hpp>

namespace taldo::ble::test {

namespace {

// Two lowercase digits for each byte, high half first: {0x00, 0x48} gives "0048", the form of a
// value in the fake's JSON.
std::string hexOf(const contract::Bytes &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

// QtDBus sends a QByteArray as an array of bytes. The constructor copies the data, so the result
// does not depend on `bytes` afterwards.
QByteArray bytesOf(const contract::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QtHarness::QtHarness()
{
    // The fake is shared between harnesses, so an earlier test may have left the adapter off
    // through setRadio(false).
    FakeBluez::call("SetPowered", {true});
    m_devices.setObjectName(QStringLiteral("devices"));
    m_devices.start();
    m_central = std::make_shared<QtBluetoothCentral>(&m_devices, clock);
    auto states = m_central->state();
    for (;;) {
        // Stops at the first state other than unknown, whichever it is, or when the channel ends
        // without one.
        const auto state = contract::nextOf(states);
        if (!state || *state != CentralState::unknown)
            break;
    }
}

QtHarness::~QtHarness()
{
    // The central is let go while the devices thread still runs, so that deletions queued there
    // can be carried out. Destroying a QThread that is still running aborts the program, hence the
    // wait().
    m_central.reset();
    m_devices.quit();
    m_devices.wait();
}

core::Uuid QtHarness::addPeripheral(const contract::PeripheralSpec &spec)
{
    nlohmann::json description{{"name", spec.name}, {"advertised", nlohmann::json::array()},
                               {"services", nlohmann::json::array()}};
    for (const auto &uuid : spec.advertised)
        description["advertised"].push_back(uuid.raw());
    for (const auto &service : spec.services) {
        nlohmann::json s{{"uuid", service.uuid.raw()}, {"characteristics", nlohmann::json::array()}};
        for (const auto &c : service.characteristics)
            s["characteristics"].push_back(
                {{"uuid", c.uuid.raw()}, {"value", hexOf(c.value)}, {"notify", c.notify}, {"indicate", c.indicate}});
        description["services"].push_back(s);
    }
    return FakeBluez::addDevice(description.dump());
}

void QtHarness::advertise(const core::Uuid &id)
{
    FakeBluez::call("Advertise", {FakeBluez::address(id)});
}

void QtHarness::notify(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                       const core::blecodec::BLEUUID &characteristic, const contract::Bytes &value)
{
    FakeBluez::call("Notify", {FakeBluez::address(id), FakeBluez::uuidText(service),
                               FakeBluez::uuidText(characteristic), bytesOf(value)});
}

void QtHarness::drop(const core::Uuid &id)
{
    FakeBluez::call("Drop", {FakeBluez::address(id)});
}

void QtHarness::setRadio(bool on)
{
    FakeBluez::call("SetPowered", {on});
}

void QtHarness::holdReads(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                          const core::blecodec::BLEUUID &characteristic)
{
    FakeBluez::call("HoldReads", {FakeBluez::address(id), FakeBluez::uuidText(service),
                                  FakeBluez::uuidText(characteristic), true});
}

void QtHarness::releaseReads(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                             const core::blecodec::BLEUUID &characteristic)
{
    FakeBluez::call("HoldReads", {FakeBluez::address(id), FakeBluez::uuidText(service),
                                  FakeBluez::uuidText(characteristic), false});
}

std::vector<contract::Bytes> QtHarness::writes(const core::Uuid &id, const core::blecodec::BLEUUID &service,
                                               const core::blecodec::BLEUUID &characteristic)
{
    auto message = QDBusMessage::createMethodCall("org.bluez", "/", "org.bluez.Mock", "Writes");
    message << FakeBluez::address(id) << FakeBluez::uuidText(service) << FakeBluez::uuidText(characteristic);
    const auto reply = QDBusConnection::systemBus().call(message);
    std::vector<contract::Bytes> out;
    // An error reply ends up as an empty list, just like a characteristic without writes.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const auto &write : qdbus_cast<QList<QByteArray>>(reply.arguments().at(0)))
        out.emplace_back(write.begin(), write.end());
    return out;
}

} // namespace taldo::ble::test
