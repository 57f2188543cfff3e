# The library's public headers: what programs include (cli/, app/ and other
# projects), installed under include/zebrant beside the umbrella header
# zebrant/zebrant.hpp and the generated zebrant/build_config.hpp. Every other
# header of core/, symbology/ and writer/ is internal to the library: it is not
# installed, and the programs do not include it (tests/project/layers_test.sh).
# A public header includes only public headers (installed_tree_test.sh).
set(ZEBRANT_PUBLIC_HEADERS
  core/digits.hpp
  core/error_message.hpp
  core/shown_text.hpp
  core/text_case.hpp
  core/utf8.hpp
  symbology/base.hpp
  symbology/batch.hpp
  symbology/batch_names.hpp
  symbology/codex.hpp
  symbology/ean.hpp
  symbology/errors.hpp
  symbology/isxn.hpp
  symbology/itf.hpp
  symbology/matrix.hpp
  symbology/matrix_encoding.hpp
  symbology/read_back.hpp
  symbology/registry.hpp
  symbology/retail.hpp
  symbology/upc.hpp
  symbology/verified_output.hpp
  symbology/version.hpp
  writer/base_writer.hpp
  writer/callback_painter.hpp
  writer/encoding_hints.hpp
  writer/file_output.hpp
  writer/font_file.hpp
  writer/image.hpp
  writer/image_decoder.hpp
  writer/image_files.hpp
  writer/image_limits.hpp
  writer/image_writer.hpp
  writer/imaging_status.hpp
  writer/logging.hpp
  writer/options.hpp
  writer/painter.hpp
  writer/pixel_allocator.hpp
  writer/presentation.hpp
  writer/raster_formats.hpp
  writer/svg_writer.hpp
  writer/text_image.hpp
  writer/vector/cairo_document.hpp
  writer/vector/vector_writer.hpp
  writer/zpl_writer.hpp
)
