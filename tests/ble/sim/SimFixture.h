#pragma once

// What the tests of the simulated devices share: virtual time, a link made
// ready for requests, and a look at what a stream holds right now.

#include "ble/BLEError.h"
#include "ble/PeripheralLink.h"
#include "runtime/Errors.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>
#include <optional>
#include <stop_token>
#include <vector>

namespace taldo::ble::simtest {

using Bytes = std::vector<std::uint8_t>;

// The BLEError `call` throws, or nothing (a failure of the test) when it
// throws another error or none.
template <typename F> std::optional<BLEError> bleErrorOf(F call)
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

inline std::optional<BLEError> bleErrorIn(const std::exception_ptr &error)
{
    return bleErrorOf([&] {
        if (error)
            std::rethrow_exception(error);
    });
}

// What a stream holds once everything queued has run, and whether it ended.
template <typename T> struct Drained
{
    std::vector<T> items;
    bool ended = false;
};

template <typename T> Drained<T> drain(runtime::Channel<T> &channel)
{
    std::stop_source stop;
    auto body = [&]() -> QCoro::Task<Drained<T>> {
        Drained<T> out;
        try {
            while (auto item = co_await channel.next(stop.get_token()))
                out.items.push_back(std::move(*item));
            out.ended = true;
        } catch (const runtime::CancelledError &) {
        }
        co_return out;
    };
    runtime::runPending();
    auto task = body();
    stop.request_stop();
    return runtime::syncWait(std::move(task));
}

struct SimFixture : ::testing::Test
{
    runtime::ManualClock clock;

    // Whatever a test leaves waiting on the clock is stopped by the objects'
    // destructors; their tasks must resume before the clock goes.
    void TearDown() override { runtime::runPending(); }

    // Connected, with every service and characteristic discovered.
    static void attach(PeripheralLink &link)
    {
        runtime::syncWait(link.connect({}));
        for (const auto &service : runtime::syncWait(link.discoverServices({}, {})))
            runtime::syncWait(link.characteristics(service, {}));
    }
    static runtime::Channel<Notification> subscribe(PeripheralLink &link,
                                                    const core::blecodec::BLEUUID &service,
                                                    const core::blecodec::BLEUUID &characteristic)
    {
        return runtime::syncWait(link.notifications(service, characteristic, {}));
    }
    static std::vector<Bytes> payloads(runtime::Channel<Notification> &stream)
    {
        std::vector<Bytes> out;
        for (auto &n : drain(stream).items)
            out.push_back(std::move(n.data));
        return out;
    }
};

} // namespace taldo::ble::simtest
