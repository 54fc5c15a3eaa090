// API answers as they come from the network. The first byte picks what
// reads the rest: a free-form JSON value, a failed REST or hosted-auth answer,
// or one of the API records. Nothing but a DecodeError may stop a read; a
// value read and written again reads back the same and is written the same;
// a problem is always made, with a title.

#include "Fuzz.h"

#include "api/JSONValue.h"
#include "api/Problem.h"
#include "api/TaldoAPIContract.h"
#include "core/support/RecordCoding.h"

#include <array>

using namespace taldo;
using namespace taldo::api;
namespace json = taldo::core::json;

namespace {

template <class T>
void roundTrip(std::string_view text)
{
    T value;
    try {
        value = json::decodeText<T>(text);
    } catch (const json::DecodeError &) {
        return;
    }
    const std::string written = json::encodeText(value);
    T back;
    try {
        back = json::decodeText<T>(written);
    } catch (const json::DecodeError &e) {
        std::fprintf(stderr, "written: %s\nerror: %s\n", written.c_str(), e.what());
        FUZZ_CHECK(!"a value written reads back");
    }
    FUZZ_CHECK(back == value);
    FUZZ_CHECK(json::encodeText(back) == written);
}

using Reader = void (*)(std::string_view);

template <class... T>
constexpr auto readers(ModelList<T...>)
{
    return std::array<Reader, sizeof...(T)>{&roundTrip<T>...};
}

constexpr auto models = readers(TaldoAPIContract::Models{});

void problem(const Problem &p, std::int64_t status)
{
    FUZZ_CHECK(p.status == status && !p.title.empty());
    FUZZ_CHECK(!p.description().empty() && p.what() != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint8_t selector = input.u8();
    switch (selector % 4) {
    case 0: {
        const auto status = static_cast<std::int64_t>(input.u16() % 700);
        const auto body = input.rest();
        problem(Problem::fromAPI(status, body), status);
        problem(Problem::fromSupabase(status, body), status);
        break;
    }
    case 1:
        roundTrip<JSONValue>(fuzz::text(input.rest()));
        break;
    default:
        models[(selector / 4 + input.u8() * 64) % models.size()](fuzz::text(input.rest()));
        break;
    }
    return 0;
}
