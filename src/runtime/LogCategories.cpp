/*
 * Defines the Qt logging categories that calls such as the executor's qCWarning(lcApp) write to.
 */
#include "runtime/LogCategories.h"

namespace taldo::runtime {

// Logging rules match the quoted name, not the variable: "app.debug=false" mutes lcApp's debug
// messages, so renaming it breaks such rules.
Q_LOGGING_CATEGORY(lcApp, "app")
Q_LOGGING_CATEGORY(lcSession, "session")
Q_LOGGING_CATEGORY(lcDevices, "devices")
Q_LOGGING_CATEGORY(lcAudio, "audio")
Q_LOGGING_CATEGORY(lcAuth, "auth")
Q_LOGGING_CATEGORY(lcPull, "pull")
Q_LOGGING_CATEGORY(lcOutbox, "outbox")
Q_LOGGING_CATEGORY(lcMirror, "mirror")
Q_LOGGING_CATEGORY(lcRecovery, "recovery")
Q_LOGGING_CATEGORY(lcSync, "sync")

} // namespace taldo::runtime
