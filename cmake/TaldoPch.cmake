# Precompiled headers: the standard library, Qt, QCoro, nlohmann-json and, for
# the tests, GoogleTest, parsed once per library or group of test programs
# instead of once per file. Each set holds only headers its users may
# include (the core's set has no QCoro, the runtime's no JSON).
#
#   taldo_precompile(<target> <set>...)       its own header, of these sets
#   taldo_precompile(<target> REUSE <other>)  the header of <other>
#
# A target reuses another's header only when both are compiled with the same
# options and definitions (they link the same libraries): otherwise GCC finds
# the header invalid, which CMake's -Winvalid-pch and -Werror make an error.
# The compiler cache needs the sloppiness the Makefile sets to cache files
# compiled with a precompiled header.
set(taldo_pch_std
  <algorithm> <array> <chrono> <cmath> <cstdint> <exception> <filesystem> <functional> <limits>
  <map> <memory> <mutex> <optional> <set> <span> <stdexcept> <stop_token> <string>
  <string_view> <tuple> <utility> <variant> <vector>)
set(taldo_pch_qt <QByteArray> <QCoreApplication> <QDir> <QFile> <QObject> <QPointer> <QString>
  <QStringList> <QTemporaryDir> <QThread> <QVariant>)
set(taldo_pch_coro <QCoro/QCoroTask>)
set(taldo_pch_json <nlohmann/json.hpp>)
set(taldo_pch_quick <QColor> <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow>
  <QtQml/qqmlregistration.h>)
set(taldo_pch_test <gtest/gtest.h> <gmock/gmock.h>)
set(taldo_pch_quicktest <QSignalSpy> <QTest>)

function(taldo_precompile target)
  if(ARGV1 STREQUAL "REUSE")
    target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${taldo_pch_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
