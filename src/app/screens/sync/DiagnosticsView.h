#pragma once

#include "app/models/AppModel.h"
#include "app/support/ChipText.h"
#include "core/support/Instant.h"
#include "session/LatencyMeter.h"
#include "sync/SyncStatusSnapshot.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The rules of the diagnostics screen: the contract check's chip and
// hashes, the sync facts, the latency table and the log note.
class DiagnosticsView {
public:
    DiagnosticsView() = delete;

    enum class ContractKind { noLocal, match, mismatch, checking, offline };
    struct Contract {
        ContractKind kind = ContractKind::checking;
        // The server's hash, for noLocal, match and mismatch.
        std::string serverHash;
        friend bool operator==(const Contract &, const Contract &) = default;
    };

    struct Pair {
        std::string label;
        std::string value;
        friend bool operator==(const Pair &, const Pair &) = default;
    };

    struct LatencyRow {
        std::string label;
        std::string p50, p95, p99, max, n;
        friend bool operator==(const LatencyRow &, const LatencyRow &) = default;
    };

    struct Note {
        std::string text;
        std::string ink;
        // The text is a path: shortened in the middle, two lines at most.
        bool isPath = false;
        friend bool operator==(const Note &, const Note &) = default;
    };

    static Contract contract(const AppModel::Health &health);
    static ChipText contractChip(const Contract &contract);
    static std::string serverHash(const Contract &contract);
    static std::string localContract(std::string_view hash);
    static std::vector<Pair> syncRows(const std::optional<sync::SyncStatusSnapshot> &snapshot);
    static std::string stageLabel(session::LatencyMeter::Stage stage);
    // Milliseconds with one decimal and a decimal comma.
    static std::string figure(double milliseconds);
    static std::vector<LatencyRow> latencyRows(const std::map<session::LatencyMeter::Stage, session::LatencyStats> &stats);
    // The Spanish day, month and time of a date; "—" without one.
    static std::string date(const std::optional<core::Instant> &date);
    static Note logNote(bool recording, const std::optional<std::filesystem::path> &exportedTo);
};

} // namespace taldo::app
