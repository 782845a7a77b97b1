#pragma once
// A window that another one reaches through its port while it is open. The
// holder forgets the port by itself when the window is destroyed without its
// close (a window can go before the workspace that names it, or after it), so
// nobody calls a port that is gone.

#include <QPointer>
#include <QWidget>

namespace km {

template <typename Port>
class OpenWindow {
 public:
  // `port` (null: none) as the open window; its widget() is watched.
  void set(Port* port) {
    port_ = port;
    widget_ = port ? port->widget() : nullptr;
  }
  // Forgets `port` if it is the one held.
  void forget(const Port* port) {
    if (port_ == port) set(nullptr);
  }
  // The open window's port; null when none is held or its window is gone.
  Port* get() const { return widget_ ? port_ : nullptr; }

 private:
  Port* port_ = nullptr;
  QPointer<QWidget> widget_;
};

}  // namespace km
