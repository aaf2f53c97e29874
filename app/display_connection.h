#pragma once

namespace karamerio {

// Settles how the program talks to the display; call it before the
// application object exists. On X11 the repaints go over the socket instead
// of through shared memory: a frame changes a few strokes, a few kilobytes,
// and every shared-memory image sends back a completion event that wakes the
// program once more each screen frame. An explicit QT_XCB_NO_MITSHM in the
// environment is left as it is.
void prepareDisplayConnection();

} // namespace karamerio
