#include "PreviewFixture.h"
class PreviewPlaybackTest : public QObject {
  Q_OBJECT
};
KERFMILL_PREVIEW_TEST_MAIN(PreviewPlaybackTest)
#include "PreviewPlaybackTest.moc"
