#include "app/screens/library/ExportSheet.h"
#include "app/screens/library/LibraryView.h"

#include "core/structure/LibrarySeeds.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using core::LibraryWorkout;
using core::WorkoutOrigin;

TEST(LibraryView, OriginLabels)
{
    const struct {
        WorkoutOrigin origin;
        const char *label;
    } rows[] = {{WorkoutOrigin::built, "propio"}, {WorkoutOrigin::zwo, "zwo"}, {WorkoutOrigin::mrc, "mrc"},
                {WorkoutOrigin::erg, "erg"},      {WorkoutOrigin::fit, "fit"}, {WorkoutOrigin::taldo, "taldo"}};
    for (const auto &row : rows) {
        LibraryWorkout w;
        w.id = core::Uuid::random();
        w.origin = row.origin;
        EXPECT_EQ(LibraryView::originLabel(w), row.label);
        w.id = core::LibrarySeeds::seeds().back().id;
        EXPECT_EQ(LibraryView::originLabel(w), "incluido");
    }
}

TEST(LibraryView, LaunchKey)
{
    LibraryWorkout w;
    w.id = *core::Uuid::parse("0b8c4f4e-1d7a-4a8e-9f11-2c3d4e5f6a7b");
    w.revision = 7;
    EXPECT_EQ(LibraryView::launchKey(nullptr, 250), "");
    const struct {
        std::optional<double> ftp;
        const char *key;
    } rows[] = {
        {std::nullopt, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-0.0"},
        {250, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-250.0"},
        {249.6, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-249.6"},
        {0.1, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-0.1"},
        {-3, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7--3.0"},
        {1e21, "0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B-7-1e+21"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(LibraryView::launchKey(&w, row.ftp), row.key);
}

TEST(ExportSheet, FileName)
{
    const struct {
        const char *name;
        const char *file;
    } rows[] = {
        {"Z2/Z3: mix", "Z2-Z3- mix"},
        {"   ", "entrenamiento"},
        {"", "entrenamiento"},
        {"/", "-"},
        {"a\\b\"c", "a-b-c"},
        {"\t Umbral 2x20 \t", "Umbral 2x20"},
        {"\nx\n", "\nx\n"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ExportSheet::fileName(row.name), row.file) << row.name;
}

} // namespace
} // namespace taldo::app
