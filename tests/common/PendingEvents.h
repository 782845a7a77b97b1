#pragma once
// What a window test runs before it asserts that something did not happen:
// every event already waiting is delivered (window-system reports, posted
// events, and those they post in turn), without waiting for new ones.

#include <QCoreApplication>
#include <QEventLoop>

namespace km::test {

// Returns as soon as nothing is pending; `ms` only bounds a loop of events
// that keep posting more.
inline void processPendingEvents(int ms = 1000) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }

}  // namespace km::test
