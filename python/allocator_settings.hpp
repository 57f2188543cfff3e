// How the C library's allocator keeps the memory of images in a Python
// process, set once when the module is imported.
#pragma once

namespace zebrant::python {

// Freed image blocks stay with the C library for the next image instead of
// being unmapped: left to itself, glibc maps and unmaps every image the
// library allocates in huge pages (its dynamic threshold never rises above an
// aligned block), and the system clears the pages afresh each time, which
// tripled the time of a Code 128 PNG. The values are the highest glibc's own
// dynamic thresholds reach (32 MiB mapped, twice that kept at the heap's top);
// an allocator setting the user made in the environment is kept.
void keep_freed_images_for_reuse();

}  // namespace zebrant::python
