// User input quoted in a message: a message is one line of readable text, so
// whatever a user typed or a file held is shown with its control characters
// and the bytes that are not UTF-8 written out, never passed through (a NUL
// would cut the message short, a line end split it, a stray byte garble it).
#pragma once

#include <string>
#include <string_view>

namespace zebrant {

// `text` with every control character (U+0000 to U+001F, U+007F to U+009F)
// and every byte that does not start valid UTF-8 written as "\xNN", one per
// byte; everything else unchanged.
std::string shown_text(std::string_view text);

}  // namespace zebrant
