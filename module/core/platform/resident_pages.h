// Takes the pages of the font files out of the process's resident memory. The full window shapes
// and draws text in CJK fonts of many megabytes; the ball that follows it draws no text, yet
// every page of those files the full window's text touched stayed counted as the program's
// memory (11 MB, more than the ball's whole heap) for as long as the program ran.
#pragma once

#include <cstddef>

namespace halvo {

// Lets go of the resident pages of the font files mapped for reading. Nothing is lost: such a
// page is the file's own content, which stays in the system's file cache, and the next use maps
// it again (a fault that reads no disk while the system keeps that cache; the glyphs already
// drawn are kept apart, in the text engine's glyph caches). Linux only; elsewhere it does
// nothing. Call it on the GUI thread, which alone opens and closes the fonts, after a large view
// went, not per frame. Returns the bytes of address range let go of.
std::size_t returnFontFilePages();
// How many times returnFontFilePages ran, for tests.
int fontFilePageReturns();
// Whether `path` names a font file (by its extension), as the function above picks them.
bool isFontFilePath(const char* path);

}  // namespace halvo
