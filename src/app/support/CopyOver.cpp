/*
 * Replaces a file by streaming the source through a QSaveFile in pieces of at most 1 MiB.
 */
#include "app/support/CopyOver.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace taldo::app {

void copyOver(const std::filesystem::path &source, const std::filesystem::path &destination)
{
    QFile in(QString::fromStdString(source.string()));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(in.errorString().toStdString());
    QSaveFile out(QString::fromStdString(destination.string()));
    // With the fallback on, a folder that refuses a temporary file would have the destination
    // itself overwritten in place.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(out.errorString().toStdString());
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            throw std::runtime_error(out.errorString().toStdString());
    }
    // read() returns an empty array at the end and on failure alike; this check keeps a truncated
    // copy from being committed.
    if (in.error() != QFileDevice::NoError)
        throw std::runtime_error(in.errorString().toStdString());
    if (!out.commit())
        throw std::runtime_error(out.errorString().toStdString());
}

} // namespace taldo::app
