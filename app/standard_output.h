#pragma once

namespace karamerio {

// Flushes standard output; when anything written there was lost (a full
// disk, a closed descriptor) says "write error" on standard error. Returns
// whether all of it was written.
bool outputWritten();

} // namespace karamerio
