/*
 * Checks which command DevicesView::settingsCommand() picks by pointing PATH at a temporary folder
 * and putting shell scripts there under the names of desktop settings programs. The scripts write
 * down the arguments they get, so running the returned command shows what the program would
 * receive. The fixture saves PATH on construction and puts it back on destruction, because the
 * test overwrites it for the whole process.
 */
#include "app/screens/devices/DevicesView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

// A program on a temporary PATH that writes the arguments it was given.
void fakeProgram(const QString &dir, const QString &name)
{
    QFile script(dir + "/" + name);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // /bin/sh is named by its full path and echo is built into the shell, so the script works
    // although PATH holds only the temporary folder.
    script.write(QByteArray("#!/bin/sh\necho \"$@\" > \"") + QFile::encodeName(dir) + "/" + name.toUtf8() +
                 ".args\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class SettingsOpener : public ::testing::Test {
protected:
    SettingsOpener() : m_path(qgetenv("PATH")) {}
    ~SettingsOpener() override { qputenv("PATH", m_path); }

    QTemporaryDir dir;

private:
    QByteArray m_path;
};

TEST_F(SettingsOpener, TheDesktopsBluetoothSettings)
{
    qputenv("PATH", "");
    EXPECT_EQ(DevicesView::settingsCommand(), std::nullopt) << "nothing found: the button is hidden";

    qputenv("PATH", QFile::encodeName(dir.path()));
    fakeProgram(dir.path(), "systemsettings");
    auto command = DevicesView::settingsCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments, QStringList{"kcm_bluetooth"});

    // With both programs present, gnome-control-center wins over systemsettings.
    fakeProgram(dir.path(), "gnome-control-center");
    command = DevicesView::settingsCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, dir.path() + "/gnome-control-center");
    EXPECT_EQ(QProcess::execute(command->program, command->arguments), 0);
    QFile args(dir.path() + "/gnome-control-center.args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "bluetooth\n");
}

} // namespace
} // namespace taldo::app::test
