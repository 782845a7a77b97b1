#pragma once
// What the main window and the zoom-start window ask of the preview window
// while it is open. The preview is named in the program's record of open
// windows (OpenWindows, which the workspace's selection reads) from its making
// to its close; with none open the preview calls do nothing.

#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;

namespace km {

class PreviewPort {
 public:
  virtual ~PreviewPort() = default;

  // Nothing to show: the region list loses every row, and the file name,
  // word and start/end/length texts are emptied.
  virtual void clearRegionList() = 0;
  // No region selected: the file name and word emptied and the position
  // label without sizes, as the preview opens; the list is left as it is.
  virtual void showNoRegion() = 0;
  // The region list anew: one row per region, "001", "002", ... up to `count`.
  virtual void rebuildRegionList(int64_t count) = 0;
  // Selects list row `row` (0 = region 1) unless it already is selected.
  virtual void selectRow(int64_t row) = 0;
  // The caption of the region picture's group box.
  virtual void setCaption(const QString& caption) = 0;
  // Brings the preview up to date with the selection; `force` draws again even
  // when the preview drew that region last.
  virtual void DrawNewItem(bool force) = 0;
  // Shows the main window's region picture (drawingregion) on the preview's
  // canvas, stretched over it.
  virtual void GrafikZeigen() = 0;
  // The size of the preview's canvas: the size of the region picture.
  virtual QSize canvasSize() const = 0;
  // Stops the preview's playback, if any.
  virtual void StopSound() = 0;
  // Arrow-key stepping through the region list; the key as one character.
  // True when the preview took the key.
  virtual bool reagiereAufTastatur(const QString& key) = 0;
  // The window itself: to place it and to attach the zoom-start window to it.
  virtual QWidget* widget() = 0;
};

// A key typed in a window of the program (the arrows as characters 28 to 31)
// goes to the open preview's arrow-key stepping, whose answer it returns;
// false while no preview window is open.
inline bool keyToOpenPreview(PreviewPort* openPreview, const QString& key) {
  return openPreview && openPreview->reagiereAufTastatur(key);
}

}  // namespace km
