#pragma once

#include "viewer/PicturePrefetcher.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <optional>

namespace app {

// What the slideshow viewer will ask for first when the program starts a
// show by itself: the first picture named on the command line, fitted to the
// display the show will take. nullopt when no show starts by itself, when
// the list starts with an image list file, a missing file or an animated
// GIF's candidate, or when the pictures are watermarked (their text is
// settled by the settings dialog, which does not exist yet). A guess that
// turns out wrong costs a preparation, never a wrong picture: the hand-over
// compares the whole key.
std::optional<viewer::PreparedKey> startUpPictureKey(const QStringList& arguments,
                                                     const QList<QRect>& displays,
                                                     const QStringList& displayNames,
                                                     QPoint cursor);

// The same for the running program: its arguments, displays, cursor and
// configuration file.
std::optional<viewer::PreparedKey> startUpPictureKey();

} // namespace app
