#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>

#include <filesystem>

namespace taldo::app {

// Shows a file in the desktop's file manager with the file selected
// (org.freedesktop.FileManager1 on the session bus); without that service
// it opens the file's folder instead. Answers whether either was done.
QCoro::Task<bool> revealFile(std::filesystem::path file, QDBusConnection bus);

} // namespace taldo::app
