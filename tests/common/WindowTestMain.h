#pragma once
// main() of a window test: the real App is the application, made the way the
// program makes it (file types, application object, main window registered),
// and the Qt Test object runs inside it.

#include <QTest>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"

namespace km::test {

template <class TestClass>
int windowTestMain(int argc, char** argv) {
  km::FileTypes::Initialize();
  km::App app(argc, argv);
  km::RegisterMainWindow(app);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace km::test

#define KERFMILL_APP_TEST_MAIN(TestClass) \
  int main(int argc, char** argv) { return km::test::windowTestMain<TestClass>(argc, argv); }
