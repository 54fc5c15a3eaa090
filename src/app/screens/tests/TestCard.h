#pragma once

#include "api/models/CalibProtocolOut.h"
#include "app/support/ChipText.h"

#include <string>
#include <vector>

namespace taldo::app {

// One threshold-test protocol of the catalogue as a card.
class TestCard {
public:
    TestCard() = delete;

    // The duration, the confidence, then each metric upper-cased.
    static std::vector<ChipText> chips(const api::CalibProtocolOut &protocol);
    // "Hacer ahora" waits only for an operation on this protocol.
    static bool doNowEnabled(bool busy) { return !busy; }
    static bool scheduleEnabled(bool busy, bool online) { return !busy && online; }
    static std::string expandTitle(bool expanded) { return expanded ? "Menos" : "Detalle"; }
};

} // namespace taldo::app
