#pragma once
// The one instance of a window that exists at most once (the preview, the
// zoom-start, naming, update and About windows): the accessor makes it when
// none exists, and a closed window can be forgotten at once, before it is
// deleted, so that the next use makes a new one.

#include <QPointer>

namespace km {

template <class Window>
class OneInstance {
 public:
  Window* existing() const { return window_.data(); }

  // The window; when none exists, `make` makes it, and it is the instance
  // from then on, so that what `open` runs reaches it and makes no second one.
  template <class Make, class Open>
  Window& get(Make&& make, Open&& open) {
    if (!window_) {
      window_ = make();
      open(*window_);
    }
    return *window_;
  }

  void forget(const Window* window) {
    if (window_ == window) window_ = nullptr;
  }

 private:
  QPointer<Window> window_;
};

}  // namespace km
