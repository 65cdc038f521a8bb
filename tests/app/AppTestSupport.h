#pragma once

#include "TestSupport.h"
#include "app/dialogs/Dialogs.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace app {
class TFormMain;
class TFormProgress;
class TFormSettings;
} // namespace app

namespace apptest {

// Scripted dialogs for one test: answers to Yes/No questions, the file names
// the open and save dialogs return, and every question, error and message
// recorded.
struct ScriptedDialogs
{
    ScriptedDialogs();
    ~ScriptedDialogs();

    bool answer = false;
    QString openFile;
    QString saveFile;
    QString folder;
    QStringList questions;
    QStringList errors;
    QStringList messages;
};

// A fresh per-user folder (XDG_DATA_HOME) for one test; restored afterwards.
class FreshDataHome
{
public:
    FreshDataHome();
    ~FreshDataHome();
    QString path() const;
    QString perUserFile(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The three long-lived windows as the program creates them.
struct Program
{
    Program();
    ~Program();
    std::unique_ptr<app::TFormMain> main;
    std::unique_ptr<app::TFormProgress> progress;
    std::unique_ptr<app::TFormSettings> settings;
};

// A test with the program's windows in a fresh per-user folder, scripted
// dialogs and a temporary folder for its files.
class ProgramTest : public testing::Test
{
protected:
    FreshDataHome home;
    ScriptedDialogs dialogs;
    testsupport::TempDir dir;
    Program program;
    app::TFormMain& main = *program.main;

    // Closes the settings dialog as the title bar does, so that the program
    // runs on what its controls now hold.
    void applySettings() { program.settings->done(QDialog::Rejected); }

    // Writes a PNG of one colour into the test's folder; its path is returned.
    QString picture(const QString& name, QColor color = Qt::red, QSize size = QSize(64, 48))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.file(name);
        image.save(path, "PNG");
        return path;
    }
};

} // namespace apptest
