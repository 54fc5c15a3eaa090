/*
 * Provides the metabolic profile a ride starts with, or the reason there is none. metabolicProfile
 * takes a cached answer as it stands; otherwise it asks the server through fetchMetabolic for a
 * limited time and caches the reply, and profileFrom turns either answer into a result. Failures
 * become a reason and not an exception, so a start goes on without the profile: createSession
 * gives the profile to the core and the reason to the host.
 */
#include "app/models/AppModel.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Timeout.h"

namespace taldo::app {

namespace {

using namespace std::chrono_literals;

constexpr auto metabolicWait = 5s;
constexpr std::string_view metabolicKey = "metabolic";
constexpr std::string_view notDownloaded = "faltante: perfil QV-7 no descargado";

} // namespace

// Exactly one half of the result is filled: the profile, or the text saying why it is missing.
AppModel::Metabolic AppModel::profileFrom(const api::MetabolicOut &answer)
{
    const api::MetabolicProfileOut *chosen = api::rideProfile(answer);
    if (!chosen)
        return {std::nullopt, "faltante: sin perfil QV-7 en TALDO"};
    core::QV7Constants constants; // the model's fixed constants
    // Just the two oxygen values come from the chosen profile; the other constants keep their
    // defaults.
    constants.oxygen_slope = chosen->oxygen_slope;
    constants.oxygen_intercept = chosen->oxygen_intercept;
    return {core::QV7Profile{chosen->mass_kg, chosen->vo2max, chosen->vlamax, chosen->epcr_j, constants}, std::nullopt};
}

QCoro::Task<api::MetabolicOut> AppModel::fetchMetabolic(runtime::Duration timeout)
{
    // The lambda holds its own m_client, and the stop token lets the request be ended from
    // outside. Running past the limit surfaces as the TimeoutError handled in metabolicProfile.
    auto asking = runtime::withTimeout(*m_env.clock, timeout,
                                       [client = m_client](std::stop_token stop) { return client.metabolic(stop); });
    co_return co_await std::move(asking);
}

QCoro::Task<AppModel::Metabolic> AppModel::metabolicProfile()
{
    if (auto entry = co_await cached<api::MetabolicOut>(std::string(metabolicKey)))
        co_return profileFrom(*entry);
    if (std::holds_alternative<sync::SignedOut>(m_authState) || !m_cache) {
        qCInfo(runtime::lcSession) << "metabolic profile unavailable: not cached and not signed in";
        co_return Metabolic{std::nullopt, std::string(notDownloaded)};
    }
    std::optional<api::MetabolicOut> answer;
    std::string failure;
    try {
        answer = co_await fetchMetabolic(runtime::Duration(metabolicWait));
    } catch (const runtime::TimeoutError &) {
        failure = "no answer within the start timeout";
    } catch (const api::Problem &problem) {
        // A server's title and detail are its answer's own text and stay out
        // of the log; a transport failure and an answer that did not decode
        // are described in our words, which hold no character of a body.
        failure = problem.isNetwork() || problem.title == "Invalid response"
                      ? problem.description()
                      : "status " + std::to_string(problem.status) + " " + api::Problem::reasonPhrase(problem.status);
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (!answer) {
        qCCritical(runtime::lcSession, "metabolic profile unavailable: %s", failure.c_str());
        co_return Metabolic{std::nullopt, std::string(notDownloaded)};
    }
    // Tested again because the partition may have been closed during the wait of up to five
    // seconds. A failed cache write is logged, and the answer is used for this ride anyway.
    if (m_cache) {
        try {
            auto storing = m_cache->put(std::string(metabolicKey), *answer);
            co_await std::move(storing);
        } catch (const std::exception &e) {
            qCCritical(runtime::lcSession, "metabolic cache write failed: %s", e.what());
        }
    }
    co_return profileFrom(*answer);
}

} // namespace taldo::app
