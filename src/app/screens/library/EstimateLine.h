#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/structure/LocalStructure.h"

#include <optional>
#include <string>

namespace taldo::app {

// One line with a workout's estimated duration, TSS and intensity factor:
// "1:05:00 · TSS 78 · IF 0,85", each part "… faltante" when it cannot be
// estimated. The text is computed afresh on every read. Main thread.
class EstimateLine : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EstimateLineModel)

    // A structure value (see QmlStructure.h).
    Q_PROPERTY(QVariant structure READ structureValue WRITE setStructureValue NOTIFY changed)
    // Watts, or null.
    Q_PROPERTY(QVariant ftp READ ftpValue WRITE setFtpValue NOTIFY changed)
    Q_PROPERTY(QString text READ lineText NOTIFY changed)

public:
    explicit EstimateLine(QObject *parent = nullptr);

    static std::string text(const core::LocalStructure &structure, std::optional<double> ftp);

    QVariant structureValue() const;
    void setStructureValue(const QVariant &value);
    QVariant ftpValue() const;
    void setFtpValue(const QVariant &value);
    QString lineText() const;

signals:
    void changed();

private:
    core::LocalStructure m_structure;
    std::optional<double> m_ftp;
};

} // namespace taldo::app
