#pragma once
// How long loops report to the user: the status line, the progress bar, the
// Cancel button and its flag. The main window implements it; tests record it.

#include <cstdint>
#include <functional>
#include <string>

namespace km {

class Progress {
 public:
  virtual ~Progress() = default;
  // A blank text clears the status line.
  virtual void StatusText(const std::string& text) = 0;
  // Progress bar from a total and the amount done; a total below 1 hides it.
  virtual void VerlaufDerArbeit(int64_t total, int64_t done) = 0;
  virtual void abbrechen_einschalten() = 0;  // show Cancel
  virtual void abbrechen_ausschalten() = 0;  // hide Cancel
  // The cancel flag: set by a click on Cancel, cleared by the loops that poll it.
  virtual bool abbrechengeklickt() const = 0;
  virtual void setAbbrechengeklickt(bool clicked) = 0;
};

// A Progress that shows nothing: for callers without a window.
class NullProgress : public Progress {
 public:
  void StatusText(const std::string&) override {}
  void VerlaufDerArbeit(int64_t, int64_t) override {}
  void abbrechen_einschalten() override {}
  void abbrechen_ausschalten() override {}
  bool abbrechengeklickt() const override { return cancelled_; }
  void setAbbrechengeklickt(bool c) override { cancelled_ = c; }

 private:
  bool cancelled_ = false;
};

// What one long operation puts on screen, taken down on every way out. The
// operation shows Cancel through showCancel() and hides Cancel and the
// progress bar itself, in the order its reports need; when it leaves without
// doing so (above all by an exception), the destructor hides what is still
// up: Cancel if it was shown, and the bar. Neither call lets the event loop
// run (a hidden bar yields nothing), and the destructor lets no exception out.
class ProgressScope {
 public:
  explicit ProgressScope(Progress& progress) : progress_(progress) {}
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  void showCancel();       // abbrechen_einschalten()
  void hideCancel();       // abbrechen_ausschalten()
  void hideProgressBar();  // VerlaufDerArbeit(0, 0)

 private:
  Progress& progress_;
  bool cancelShown_ = false;
  bool barMayShow_ = true;
};

// Lets the event loop run for at most `ms` milliseconds. Without a window
// nothing is installed and the call returns at once; the main window installs
// a hook that processes events, and tests may install a recorder.
void letEventLoopRun(int ms);
using EventLoopHook = std::function<void(int ms)>;
// Installs `hook` (an empty function removes it) and returns the previous one.
EventLoopHook setEventLoopHook(EventLoopHook hook);

}  // namespace km
