#pragma once

// Tells the C library's allocator to keep freed memory for the next allocation instead of
// handing it back to the system at once. Loading a text allocates a few buffers of its size
// (the bytes, the characters, the document, the catalog text); with the allocator's defaults
// every buffer above 128 KB is mapped afresh and every page of it faults in again on the next
// text, which costs more than the loading itself. After this, buffers up to 32 MB come from
// the heap and up to 64 MB of freed memory stay with the process. Call it once, first thing in
// main(); it does nothing where the C library has no such settings.
void keepFreedMemoryForReuse();
