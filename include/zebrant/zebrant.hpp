// Everything a program needs to make barcodes: the registry with every symbol
// class, the errors and the version, and the writers (SVG and ZPL always, the raster writer when
// the library was built with imaging, the PDF and EPS writers when it was
// built with vector output).
#pragma once

#include "symbology/registry.hpp"
#include "writer/logging.hpp"
#include "writer/svg_writer.hpp"
#include "writer/zpl_writer.hpp"
#include "zebrant/build_config.hpp"

#if ZEBRANT_HAS_IMAGING
#include "writer/image_writer.hpp"
#endif
#if ZEBRANT_HAS_VECTOR
#include "writer/vector/vector_writer.hpp"
#endif
