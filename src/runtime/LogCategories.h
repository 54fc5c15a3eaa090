#pragma once

// One logging category per area of the application. Use them with Qt's
// category macros: `qCInfo(runtime::lcDevices) << "connected" << id;`.
// Identifiers and error texts may be logged; secrets (tokens, passwords, keys)
// never are.

#include <QLoggingCategory>

namespace taldo::runtime {

Q_DECLARE_LOGGING_CATEGORY(lcApp)      // "app"
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // "session"
Q_DECLARE_LOGGING_CATEGORY(lcDevices)  // "devices"
Q_DECLARE_LOGGING_CATEGORY(lcAudio)    // "audio"
Q_DECLARE_LOGGING_CATEGORY(lcAuth)     // "auth"
Q_DECLARE_LOGGING_CATEGORY(lcPull)     // "pull"
Q_DECLARE_LOGGING_CATEGORY(lcOutbox)   // "outbox"
Q_DECLARE_LOGGING_CATEGORY(lcMirror)   // "mirror"
Q_DECLARE_LOGGING_CATEGORY(lcRecovery) // "recovery"
Q_DECLARE_LOGGING_CATEGORY(lcSync)     // "sync"

} // namespace taldo::runtime
