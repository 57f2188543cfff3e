// How Labrivo holds its memory. Page images, labels and symbols are made one
// at a time and their blocks are reused by the C library from one to the next;
// the library asks for huge pages for each image block, which in Labrivo's heap
// leaves whole 2 MiB pages resident around every label-sized block: a run of
// letter-30 pages held 31 MiB more from its second page on, for no speed that a
// benchmark could measure (labrivo_page_bench, pages of every layout).
#pragma once

namespace labrivo {

// Called once at the start of the program (and inherited by the window's
// program it starts): the process uses small memory pages only.
void use_small_memory_pages();

}  // namespace labrivo
