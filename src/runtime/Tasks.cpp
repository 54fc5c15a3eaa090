#include "runtime/Tasks.h"

namespace taldo::runtime::detail {

void reportDetachedFailure(std::string_view name, LogCategory category, std::exception_ptr error)
{
    const auto label = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        qCDebug(category).noquote() << "task" << label << "cancelled";
    } catch (const std::exception &e) {
        qCWarning(category).noquote() << "task" << label << "failed:" << e.what();
    } catch (...) {
        qCWarning(category).noquote() << "task" << label << "failed with an unknown error";
    }
}

} // namespace taldo::runtime::detail
