#pragma once

#include <QString>

// Decoders that misbehave, for the decoder helpers' tests. Each acts only on
// files whose name ends in its suffix and declines every other file:
//   ".hang"    never returns
//   ".crash"   dies of a segmentation fault
//   ".hog"     allocates without end
//   ".network" opens a network socket (and decodes when it could)
//   ".write"   creates the file named by its own name plus ".written" (and
//              decodes when it could)
// The test helper registers them, and so does the test program, whose
// decoder chain then sends those files to the helper.
namespace testdecoders {

void registerTestDecoders();

// The file the ".write" decoder tries to create for `fileName`.
QString writtenFileName(const QString& fileName);

} // namespace testdecoders
