#pragma once

// A process that only reads: after restrictToReading() it can no longer
// reach the network, start programs or change the file system.
namespace platform {

// Installs a seccomp filter on the calling process (and the threads it
// starts later): creating a socket, connecting, binding, listening or
// accepting, starting a program or a process ends the process at once;
// opening a file for writing or creating one, and removing, renaming,
// linking, truncating or changing the mode or owner of a file fail with
// EACCES. What reading and decoding need (open for reading, mmap, memfd,
// threads, the messages on sockets already open) stays allowed. False when
// the filter could not be installed.
bool restrictToReading();

} // namespace platform
