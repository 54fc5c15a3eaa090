#pragma once

// The process-wide Qt message handler. Every qDebug/qCInfo/qCWarning/... goes
// to stderr and, once a LogFile is attached, as one JSON line to that file.
// The log export reads back what this launch wrote in the last 24 hours.
//
// Secrets are never logged on purpose; as a safety net the handler also
// masks what looks like one (bearer tokens, JSON web tokens, and the values of
// token, password, key and secret fields) before anything is written.

#include "runtime/LogFile.h"

#include <memory>

namespace taldo::runtime {

class LogSink {
public:
    // Installs the handler, writing to `file`. The launch starts now.
    static void install(std::shared_ptr<LogFile> file);
    // Restores the handler that was there before install().
    static void uninstall();

    // The entries of this launch from the last `windowSeconds` before `now`,
    // oldest first. Empty when no file is attached.
    static std::vector<LogEntry> recentEntries(core::Instant now, double windowSeconds = 86400.0);

    // `message` with anything that looks like a secret replaced by "<oculto>".
    static std::string maskSecrets(std::string message);
};

} // namespace taldo::runtime
