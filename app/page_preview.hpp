// The first page that a run of the given values would make with a layout,
// made by the run's own code in a scratch folder and then thrown away: nothing
// is recorded or saved where the run works. For the window's live preview.
#pragma once

#include "app/label_layout.hpp"
#include "app/settings.hpp"
#include "writer/image.hpp"

namespace labrivo {

// Throws what a run would throw for these values (RunRefused, LayoutError, ...).
zebrant::Image preview_page(const LabelLayout& layout, const Settings& values, int start_slot);

}  // namespace labrivo
