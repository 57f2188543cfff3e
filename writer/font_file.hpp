// The font file that the writers print their text in, found at run time
// without the user setting anything (writer/imaging/font_location.hpp says
// where it looks). Exists only in builds with imaging.
#pragma once

#include <string>

namespace zebrant {

// The folder that holds the writers' font, fixed at its first use.
const std::string& PATH();
// PATH() joined with "DejaVuSansMono.ttf".
std::string FONT();

}  // namespace zebrant
