#pragma once

#include "editor/application.h"

#include <QStandardPaths>

#include <cstdio>
#include <memory>

// The application object of a benchmark that drives the main window: offscreen unless a platform is
// set, settings kept apart from the user's, and message boxes printed instead of waiting for an answer
// (errors are the benchmark's to report).
inline std::unique_ptr<TGuardedApplication> makeBenchApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    auto app = std::make_unique<TGuardedApplication>(argc, argv);
    Application().SetMessageBoxHandler([](const TMessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return QMessageBox::Ok;
    });
    return app;
}
