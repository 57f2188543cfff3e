# Installing the library for other projects: the public headers
# (cmake/public_headers.cmake) under include/zebrant (the umbrella header
# zebrant/zebrant.hpp beside the folders),
# the static library, a CMake package (find_package(Zebrant CONFIG) ->
# Zebrant::zebrant) and a pkg-config file (zebrant.pc); and a Debian package of
# everything installed (cpack -G DEB).
include(CMakePackageConfigHelpers)

set(ZEBRANT_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/zebrant")
set(ZEBRANT_INSTALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Zebrant")

add_library(Zebrant::zebrant ALIAS zebrant)
# Inside the library headers include each other by folder ("writer/options.hpp"),
# so both the include folder and include/zebrant are on the path.
target_include_directories(zebrant PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${ZEBRANT_INSTALL_INCLUDE_DIR}>)

install(TARGETS zebrant EXPORT ZebrantTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The public headers only, each in its folder.
include(cmake/public_headers.cmake)
foreach(header IN LISTS ZEBRANT_PUBLIC_HEADERS)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "cmake/public_headers.cmake names ${header}, which does not exist")
  endif()
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${ZEBRANT_INSTALL_INCLUDE_DIR}/${folder})
endforeach()
install(FILES include/zebrant/zebrant.hpp ${PROJECT_BINARY_DIR}/generated/zebrant/build_config.hpp
        DESTINATION ${ZEBRANT_INSTALL_INCLUDE_DIR})

# The packages behind the library's link dependencies, for the CMake package
# (find_package names) and for pkg-config (module names, or plain libraries
# for those without a .pc file). A new dependency of the library goes here too.
set(ZEBRANT_CMAKE_DEPENDENCIES ZLIB)
set(ZEBRANT_PC_MODULES zlib)
set(ZEBRANT_PC_LIBRARIES "")
if(ZEBRANT_WITH_IMAGING)
  list(APPEND ZEBRANT_CMAKE_DEPENDENCIES Freetype PNG JPEG TIFF GIF)
  list(APPEND ZEBRANT_PC_MODULES freetype2 libpng libjpeg libtiff-4)
  list(APPEND ZEBRANT_PC_LIBRARIES -lgif)
endif()
if(ZEBRANT_HAS_DECODER)
  list(APPEND ZEBRANT_CMAKE_DEPENDENCIES ZXing)
  list(APPEND ZEBRANT_PC_MODULES zxing)
endif()

set(ZEBRANT_FIND_DEPENDENCIES "")
foreach(dependency IN LISTS ZEBRANT_CMAKE_DEPENDENCIES)
  string(APPEND ZEBRANT_FIND_DEPENDENCIES "find_dependency(${dependency})\n")
endforeach()
# Libraries found through pkg-config's imported targets: the same call again.
set(ZEBRANT_PKG_TARGETS "pkg_check_modules(LIBDMTX REQUIRED IMPORTED_TARGET libdmtx)\npkg_check_modules(LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)\n")
list(APPEND ZEBRANT_PC_MODULES libqrencode libdmtx)
if(ZEBRANT_WITH_IMAGING)
  list(APPEND ZEBRANT_PC_MODULES libdeflate)
  string(APPEND ZEBRANT_PKG_TARGETS "pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)\n")
endif()
if(ZEBRANT_HAS_VECTOR)
  list(APPEND ZEBRANT_PC_MODULES cairo cairo-pdf cairo-ps cairo-ft)
  string(APPEND ZEBRANT_PKG_TARGETS "pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ps cairo-ft)\n")
endif()
if(ZEBRANT_PKG_TARGETS)
  string(APPEND ZEBRANT_FIND_DEPENDENCIES "find_dependency(PkgConfig)\n${ZEBRANT_PKG_TARGETS}")
endif()
install(EXPORT ZebrantTargets NAMESPACE Zebrant:: DESTINATION ${ZEBRANT_INSTALL_CMAKE_DIR})
configure_package_config_file(cmake/ZebrantConfig.cmake.in ${PROJECT_BINARY_DIR}/ZebrantConfig.cmake
                              INSTALL_DESTINATION ${ZEBRANT_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZebrantConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZebrantConfig.cmake ${PROJECT_BINARY_DIR}/ZebrantConfigVersion.cmake
        DESTINATION ${ZEBRANT_INSTALL_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so an installed tree can move.
file(RELATIVE_PATH ZEBRANT_PC_PREFIX_FROM_PCDIR "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
list(JOIN ZEBRANT_PC_MODULES " " ZEBRANT_PC_REQUIRES)
list(JOIN ZEBRANT_PC_LIBRARIES " " ZEBRANT_PC_LIBS)
configure_file(cmake/zebrant.pc.in ${PROJECT_BINARY_DIR}/zebrant.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zebrant.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# cpack -G DEB (in the build folder): one package "zebrant" of the programs,
# library, headers, font and manual pages, and one "python3-zebrant" of the
# Python module (install component "python") where the build has it. CPack is
# included at the end of the top CMakeLists.txt, once every component is known.
set(CPACK_PACKAGE_NAME zebrant)
set(CPACK_PACKAGE_VENDOR "Zebrant developers")
set(CPACK_PACKAGE_CONTACT "Zebrant developers <zebrant@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Barcode library and command line, and the Labrivo label-sheet program")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The run-time libraries of the programs, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What a program that links the static library needs besides.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pkg-config, zlib1g-dev, libfreetype-dev, libpng-dev, libjpeg-dev, libtiff-dev, libgif-dev, libdeflate-dev, libcairo2-dev, libzxing-dev")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zebrant)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zebrant)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Zebrant barcodes from Python: the zebrant module")
# Its Depends are set in python/CMakeLists.txt, which knows the interpreter.
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-numpy")
