#pragma once

#include "api/models/CalibEvaluationOut.h"
#include "api/models/CalibRegisteredOut.h"
#include "app/support/ChipText.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The platform's evaluation of a threshold-test ride and the registration of
// the thresholds it found.
class TestResultView {
public:
    TestResultView() = delete;

    struct ResultRow {
        std::string label;
        std::string value;
        std::string inForce;   // "vigente: …"
        friend bool operator==(const ResultRow &, const ResultRow &) = default;
    };
    struct IssueLine {
        std::string text;
        bool alert = false;
        friend bool operator==(const IssueLine &, const IssueLine &) = default;
    };
    struct SegmentRow {
        std::string label;
        std::string figures;             // "288 W · 20:00"
        std::optional<std::string> hr;   // "150 ppm"
        friend bool operator==(const SegmentRow &, const SegmentRow &) = default;
    };

    static std::vector<ChipText> chips(const std::optional<api::CalibEvaluationOut> &evaluation);
    static std::vector<ResultRow> resultRows(const api::CalibEvaluationOut &evaluation);
    static std::vector<IssueLine> issueLines(const api::CalibEvaluationOut &evaluation);
    static std::vector<SegmentRow> segmentRows(const api::CalibEvaluationOut &evaluation);
    static std::vector<std::string> versionLines(const api::CalibRegisteredOut &registered);

    // "Registrar umbral" stands for a valid evaluation not yet registered.
    static bool registerShown(const std::optional<api::CalibEvaluationOut> &evaluation,
                              const std::optional<api::CalibRegisteredOut> &registered);
    // A command-free model, the network and an account.
    static bool commandEnabled(bool busy, bool online, bool signedOut);
    // In place of a missing evaluation.
    static std::string waitingText(bool online, bool signedOut);
    static std::vector<std::string> problems(const std::map<std::string, std::string> &remoteProblems);
};

} // namespace taldo::app
