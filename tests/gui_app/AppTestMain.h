#pragma once
// main() for the window tests of the application object: the real App is the
// application, made the way the program makes it.

#include <QTest>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"

#define KERFMILL_APP_TEST_MAIN(TestClass)  \
  int main(int argc, char** argv) {        \
    km::FileTypes::Initialize();           \
    km::App app(argc, argv);               \
    km::RegisterMainWindow(app);           \
    TestClass test;                        \
    return QTest::qExec(&test, argc, argv); \
  }
