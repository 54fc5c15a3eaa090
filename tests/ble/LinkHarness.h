#pragma once

// What the link contract suite (LinkContract.h) needs of an implementation's
// world, and the bounded waits the suite and its harnesses share.

#include "ble/BLEError.h"
#include "ble/CentralLink.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"
#include "runtime/Errors.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble::contract {

using core::blecodec::BLEUUID;
using Bytes = std::vector<std::uint8_t>;

// One characteristic of the harness's GATT table.
struct CharacteristicSpec {
    BLEUUID uuid;
    // What a read answers.
    Bytes value;
    bool notify = false;
    bool indicate = false;
};

struct ServiceSpec {
    BLEUUID uuid;
    std::vector<CharacteristicSpec> characteristics;
};

// A peripheral to put in reach of the central.
struct PeripheralSpec {
    std::string name;
    // The services its advertisements list.
    std::vector<BLEUUID> advertised;
    std::vector<ServiceSpec> services;
};

// What the suite needs of an implementation's world. The suite calls these
// from the test's main thread; each returns once the change is made (its
// effects on the links may arrive later: the suite waits for them).
class LinkHarness {
public:
    virtual ~LinkHarness() = default;

    // The central under test. The radio is on when the harness is made.
    virtual std::shared_ptr<CentralLink> central() = 0;
    // Puts a new peripheral in reach: it advertises, can be connected and
    // offers the table. Each call makes a peripheral with a new identifier.
    virtual core::Uuid addPeripheral(const PeripheralSpec &spec) = 0;
    // The peripheral advertises once more.
    virtual void advertise(const core::Uuid &id) = 0;
    // The peripheral sends a value on a notifying characteristic (reads go
    // on answering the table's value).
    virtual void notify(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic,
                        const Bytes &value) = 0;
    // The connection drops without having been asked to (out of range).
    virtual void drop(const core::Uuid &id) = 0;
    // Switches the radio off or on.
    virtual void setRadio(bool on) = 0;
    // Keeps the answers to reads of the characteristic back until released;
    // releasing answers the held reads with the characteristic's value.
    virtual void holdReads(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic) = 0;
    virtual void releaseReads(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic) = 0;
    // The values written with response to the characteristic, oldest first.
    virtual std::vector<Bytes> writes(const core::Uuid &id, const BLEUUID &service,
                                      const BLEUUID &characteristic) = 0;
};

using HarnessFactory = std::function<std::unique_ptr<LinkHarness>()>;

inline constexpr std::chrono::seconds kLimit = taldo::test::hangGuard;

// Runs an operation to its end, failing the test's wait after kLimit.
template <typename F>
auto bounded(F operation)
{
    static runtime::RealClock clock;
    return runtime::syncWait(runtime::withTimeout(clock, kLimit, std::move(operation)));
}

// The next element of a stream, or nothing when it ended.
template <typename T>
std::optional<T> nextOf(runtime::Channel<T> &channel)
{
    return bounded([&channel](std::stop_token stop) -> QCoro::Task<std::optional<T>> {
        co_return co_await channel.next(stop);
    });
}

// Awaits a task started earlier with `source`'s token, within kLimit.
template <typename T>
T finish(QCoro::Task<T> &task, std::stop_source &source)
{
    return bounded([&task, &source](std::stop_token stop) -> QCoro::Task<T> {
        std::stop_callback forward(stop, [&source] { source.request_stop(); });
        co_return co_await std::move(task);
    });
}

// Has the peripheral advertise every half second until `stream` delivers one
// of its advertisements (within kLimit): streams register asynchronously, so
// the first ones may come before the stream listens. The ids of other
// elements taken on the way go to `others`.
template <typename T>
std::optional<T> heardFrom(LinkHarness &harness, runtime::Channel<T> &stream, const core::Uuid &id,
                           std::vector<core::Uuid> *others = nullptr)
{
    static runtime::RealClock clock;
    const QDeadlineTimer limit(kLimit);
    while (!limit.hasExpired()) {
        harness.advertise(id);
        try {
            for (;;) {
                auto element = runtime::syncWait(runtime::withTimeout(
                    clock, std::chrono::milliseconds(500),
                    [&stream](std::stop_token stop) -> QCoro::Task<std::optional<T>> {
                        co_return co_await stream.next(stop);
                    }));
                if (!element)
                    return std::nullopt;
                if (element->id == id)
                    return element;
                if (others)
                    others->push_back(element->id);
            }
        } catch (const runtime::TimeoutError &) {
        }
    }
    return std::nullopt;
}

// Runs `call` and returns the BLEError it threw (failing when it threw none).
template <typename F>
std::optional<BLEError> bleErrorOf(F call)
{
    try {
        call();
    } catch (const BLEError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "threw " << e.what() << " instead of a BLEError";
        return std::nullopt;
    }
    ADD_FAILURE() << "threw nothing";
    return std::nullopt;
}

inline std::optional<BLEError> bleErrorIn(std::exception_ptr error)
{
    return bleErrorOf([&] {
        if (error)
            std::rethrow_exception(error);
    });
}

} // namespace taldo::ble::contract
