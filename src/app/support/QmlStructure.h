#pragma once

// A workout structure and an FTP as QML passes them between C++ objects: the
// structure as an opaque value (a model role or a draft property handed to a
// preview), the FTP as a number or null.

#include "core/structure/LocalStructure.h"

#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(taldo::core::LocalStructure)

namespace taldo::app::qml {

inline QVariant structureValue(const core::LocalStructure &structure) { return QVariant::fromValue(structure); }

// An empty structure for anything that is not one.
inline core::LocalStructure structureFrom(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<core::LocalStructure>())
        return value.value<core::LocalStructure>();
    return {};
}

inline QVariant ftpValue(std::optional<double> ftp) { return ftp ? QVariant(*ftp) : QVariant(); }

// None for null, undefined or anything that is not a number.
inline std::optional<double> ftpFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double ftp = value.toDouble(&ok);
    if (!ok || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return ftp;
}

} // namespace taldo::app::qml
