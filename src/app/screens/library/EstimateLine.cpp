/*
 * Builds the one-line estimate of a workout and offers it to QML through an object that holds the
 * structure and the FTP. A write converts the QML value, stores it if it differs and emits the one
 * signal shared by all the properties; reading the text then runs the estimate again from what is
 * stored.
 */
#include "app/screens/library/EstimateLine.h"

#include "app/support/QmlStructure.h"
#include "core/structure/WorkoutEstimate.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"
#include "design/Format.h"

namespace taldo::app {

std::string EstimateLine::text(const core::LocalStructure &structure, std::optional<double> ftp)
{
    const auto e = core::WorkoutEstimate::estimate(structure, ftp);
    std::string line = e.duration_s ? design::Format::clock(e.duration_s) : std::string("duración faltante");
    line += " · ";
    // Rounded before the cast, so 77.5 shows as "TSS 78" and not 77.
    line += e.tss ? "TSS " + std::to_string(core::saturatingCast(core::roundHalfAwayFromZero(*e.tss)))
                  : std::string("TSS faltante");
    line += " · ";
    line += e.intensity ? "IF " + core::text::fixed(*e.intensity, 2, ',') : std::string("IF faltante");
    return line;
}

EstimateLine::EstimateLine(QObject *parent) : QObject(parent) {}

QVariant EstimateLine::structureValue() const { return qml::structureValue(m_structure); }

void EstimateLine::setStructureValue(const QVariant &value)
{
    auto structure = qml::structureFrom(value);
    // An equal value must not signal, or a binding that writes the same structure back would set
    // off needless new estimates.
    if (structure == m_structure)
        return;
    m_structure = std::move(structure);
    emit changed();
}

QVariant EstimateLine::ftpValue() const { return qml::ftpValue(m_ftp); }

void EstimateLine::setFtpValue(const QVariant &value)
{
    const auto ftp = qml::ftpFrom(value);
    if (ftp == m_ftp)
        return;
    m_ftp = ftp;
    emit changed();
}

QString EstimateLine::lineText() const { return QString::fromStdString(text(m_structure, m_ftp)); }

} // namespace taldo::app
