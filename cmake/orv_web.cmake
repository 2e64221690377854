# The web build's dependencies: the libraries scripts/web-libs builds for
# WebAssembly into one prefix (ORV_WASM_PREFIX), declared under the same
# target names the native build gets from pkg-config, so every folder's
# CMakeLists.txt stays as it is. Nothing here is looked up on the system.

macro(orv_find_web_dependencies)
  if(NOT ORV_WASM_PREFIX)
    message(FATAL_ERROR "ORV_WASM_PREFIX must name the wasm library prefix (scripts/web-libs prints it)")
  endif()
  set(_inc ${ORV_WASM_PREFIX}/include)
  set(_lib ${ORV_WASM_PREFIX}/lib)
  foreach(lib_entry "PkgConfig::ZLIB|libz.a" "PkgConfig::PNG|libpng.a" "JPEG::JPEG|libjpeg.a"
               "PkgConfig::SDL2|libSDL2.a")
    string(REPLACE "|" ";" lib_entry "${lib_entry}")
    list(GET lib_entry 0 name)
    list(GET lib_entry 1 file)
    if(NOT EXISTS ${_lib}/${file})
      message(FATAL_ERROR "${_lib}/${file} is missing: run scripts/web-libs")
    endif()
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${_inc};${_inc}/SDL2"
      INTERFACE_LINK_LIBRARIES ${_lib}/${file})
  endforeach()
  set_property(TARGET PkgConfig::PNG APPEND PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::ZLIB)
  # No font rasteriser: the debug text's glyphs come compiled in, from the
  # source the native build made (ORV_DEBUG_FONT_ATLAS_SOURCE, src/gfx/gl).
  # WebGL comes with the browser; one thread.
  add_library(OpenGL::GL INTERFACE IMPORTED)
  add_library(Threads::Threads INTERFACE IMPORTED)
endmacro()

# How the web program is linked. A module made per play (MODULARIZE): the
# page drops a finished run whole and starts the next one fresh, as a
# process would. WebGL 2 only; memory grows as the scenes load; the
# runtime's file system holds the archive the page writes into it.
set(ORV_WEB_LINK_OPTIONS
  -sMODULARIZE=1 -sEXPORT_NAME=createOrvantika
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=['FS','callMain']
  -sINVOKE_RUN=0 -sENVIRONMENT=web)
