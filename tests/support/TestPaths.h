#pragma once

#include <QString>

#include <string>

// Where the tests find the checkout and its fixtures. The paths are compiled
// into one generated file only, so that a test's object does not depend on
// the folder the tree was cloned into (the compiler cache shares it between
// checkouts).
namespace taldo::test {

// The checkout's root, without a trailing slash.
const char *sourceDir();

// `relative` (no leading slash) below the checkout's root, and below its
// tests/fixtures folder.
inline std::string sourcePath(const std::string &relative) { return std::string(sourceDir()) + "/" + relative; }
inline std::string fixturePath(const std::string &relative) { return sourcePath("tests/fixtures/" + relative); }

inline QString qSourcePath(const std::string &relative) { return QString::fromStdString(sourcePath(relative)); }
inline QString qFixturePath(const std::string &relative) { return QString::fromStdString(fixturePath(relative)); }

} // namespace taldo::test
