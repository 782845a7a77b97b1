#pragma once
// The one instance of a window that exists at most once (the preview, the
// zoom-start, naming, update and About windows): the accessor makes it when
// none exists, and a closed window can be forgotten at once, before it is
// deleted, so that the next use makes a new one.

#include <QPointer>

namespace km {

// The one make-or-return of these windows: `existing` when there is one;
// otherwise the window that `make` makes, handed to `open`, which names it
// wherever it is held first, so that what its open handler runs reaches this
// one and makes no second.
template <class Window, class Make, class Open>
Window& existingOrMade(Window* existing, Make&& make, Open&& open) {
  if (existing) return *existing;
  Window* window = make();
  open(*window);
  return *window;
}

template <class Window>
class OneInstance {
 public:
  Window* existing() const { return window_.data(); }

  // The window; when none exists, `make` makes it, and it is the instance
  // from then on, so that what `open` runs reaches it and makes no second one.
  template <class Make, class Open>
  Window& get(Make&& make, Open&& open) {
    return existingOrMade(existing(), make, [this, &open](Window& window) {
      window_ = &window;
      open(window);
    });
  }

  void forget(const Window* window) {
    if (window_ == window) window_ = nullptr;
  }

 private:
  QPointer<Window> window_;
};

}  // namespace km
