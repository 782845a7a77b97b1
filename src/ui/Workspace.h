#pragma once
// Everything the program's windows work on: the one session and all that is
// derived from it, the selection, and the open preview and zoom-start windows
// as ports. The main window owns the one workspace; the preview, the
// zoom-start window and the naming window are handed it (through
// MainWindowPort) and read and change it there, then ask the main window to
// redraw.

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

#include "detection/Detection.h"
#include "detection/OverviewBuffers.h"
#include "detection/ZoomGeometry.h"
#include "export/RegionRange.h"
#include "ui/OpenWindows.h"
#include "ui/Selection.h"
#include "naming/NamesList.h"
#include "session/SessionModel.h"

namespace km {

class ZoomStartPort;

struct Workspace {
  SessionModel session;           // buffer, format, names, peak level
  ZoomGeometry zoom;              // horizzoom, widthOversampling, GrafikOversampling, drawingpicture, zoomfaktor
  OverviewBuffers overview;       // GrafikPufferMax, GrafikPufferMin
  RegionList regions;             // startpunkte, endpunkte
  DetectionParameters detection;  // xTreshold, xgaplength, minimallength, xrelease, expand short
  RegionByteRange range;          // xstart, xend: the region last mapped to bytes
  Selection selection;            // selected region, preview open, ...
  NamesList names;                // SampleCDNames, Regionwithnames, names in use
  QImage drawingregion;           // the selected region's picture for the preview
  QImage ZoomImage;               // the picture around the selected region's start
  // The open zoom-start window, if any: the program's one record of it.
  OpenWindow<ZoomStartPort>& zoomStart = openWindows().zoomStart;

  // ---- "Is there a session?" -------------------------------------------
  // The controls ask this in three forms, each kept as its control has it:
  // Session samples in memory: selecting a region, the fade controls.
  bool hasSamples() const { return session.hasBuffer() && session.bufferSize() > 0; }
  // A session path of at least `chars` characters: the detection sliders,
  // "x4" and the zoom slider ask for two, "Full view" for one.
  bool pathHasChars(int64_t chars) const;
  // A session path that is more than blanks: the canvas's click and pointer.
  bool pathBlank() const { return QString::fromStdString(session.longfilename).trimmed().isEmpty(); }
};

inline bool Workspace::pathHasChars(int64_t chars) const {
  int64_t n = 0;  // characters, not bytes, of the UTF-8 path
  for (const char c : session.longfilename) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n >= chars;
}

}  // namespace km
