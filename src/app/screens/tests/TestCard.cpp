/*
 * Builds the chip row of a protocol card, all in the neutral tone.
 */
#include "app/screens/tests/TestCard.h"

#include "design/Format.h"

#include <QString>

namespace taldo::app {

std::vector<ChipText> TestCard::chips(const api::CalibProtocolOut &protocol)
{
    // The confidence is scaled by 100 before formatting, so 0.85 is passed as 85.
    std::vector<ChipText> out{{protocol.duration_label, design::ChipTone::neutral},
                              {"Confianza " + design::Format::pct(protocol.confidence * 100, 0),
                               design::ChipTone::neutral}};
    for (const auto &metric : protocol.metrics)
        out.push_back({QString::fromStdString(metric).toUpper().toStdString(), design::ChipTone::neutral});
    return out;
}

} // namespace taldo::app
