#pragma once
// The About window: the product icon, the product name with its version, a
// credit line, a picture, "OK" and a button that opens the maker's web site.
// At most one exists; closing it destroys it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace km {

class dlgabout : public QDialog {
  Q_OBJECT

 public:
  // Lays the window out and makes its controls; the single-instance
  // accessor below runs Event_Open next.
  explicit dlgabout(QWidget* parent = nullptr);

  // The controls, in creation (and tab) order.
  QWidget* Canvas1() const { return canvas1_; }
  QLabel* StaticText1() const { return staticText1_; }
  QLabel* StaticText3() const { return staticText3_; }
  QPushButton* PushButton1() const { return pushButton1_; }
  QPushButton* PushButton2() const { return pushButton2_; }
  QLabel* ImageWell1() const { return imageWell1_; }

  // Shows the product name and version, and places the window centred on
  // its parent (or the screen) with its top not above the screen's usable
  // area.
  void Event_Open();
  void PushButton1_Action(QPushButton* button);  // "OK": closes the window
  void PushButton2_Action(QPushButton* button);  // opens the maker's web site

 private:
  void Layout();
  void CreateControls();

  QWidget* canvas1_ = nullptr;
  QLabel* staticText1_ = nullptr;
  QLabel* staticText3_ = nullptr;
  QPushButton* pushButton1_ = nullptr;
  QPushButton* pushButton2_ = nullptr;
  QLabel* imageWell1_ = nullptr;
};

// The open About window, or a new one (made with `parent`, or with the active
// window when none is given) when none is open. Show it with show().
dlgabout& dlgaboutInstance(QWidget* parent = nullptr);

}  // namespace km
