# Shared build helpers: dependency discovery and one-line declarations of
# libraries, tests, fuzzers and benchmarks, so every folder's CMakeLists.txt
# stays a short list of what it builds.

macro(orv_find_dependencies)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  if(WIN32)
    # Only the program starts through SDL's own entry point (SDL2main, which
    # hands main() its arguments as UTF-8) as a windowed program; libraries
    # and tests take SDL without them (orv_windows_program).
    get_target_property(sdl_libs PkgConfig::SDL2 INTERFACE_LINK_LIBRARIES)
    get_target_property(sdl_options PkgConfig::SDL2 INTERFACE_LINK_OPTIONS)
    set(ORV_SDL2MAIN ${sdl_libs})
    list(FILTER ORV_SDL2MAIN INCLUDE REGEX "SDL2main")
    list(FILTER sdl_libs EXCLUDE REGEX "SDL2main")
    list(FILTER sdl_options EXCLUDE REGEX "^-mwindows$")
    set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES "${sdl_libs}"
                          INTERFACE_LINK_OPTIONS "${sdl_options}")
  endif()
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  if(NOT WIN32)
    # The Windows program compiles its debug glyphs in (src/gfx/gl).
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  endif()
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  pkg_check_modules(EGL IMPORTED_TARGET egl)
  pkg_check_modules(ESPEAK IMPORTED_TARGET espeak-ng)
  pkg_check_modules(MPG123 IMPORTED_TARGET libmpg123)
  if(ORV_VIDEO OR ORV_CONTENT)
    pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
  endif()
  pkg_check_modules(EBUR128 IMPORTED_TARGET libebur128)
  find_package(JPEG REQUIRED)
  find_package(OpenGL REQUIRED)
  find_package(Threads REQUIRED)
  if(ORV_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(ORV_BENCH)
    find_package(benchmark QUIET)
  endif()
endmacro()

# orv_windows_program(TARGET): on Windows, makes TARGET a windowed
# (GUI-subsystem) program entered through SDL2main; elsewhere nothing.
function(orv_windows_program target)
  if(WIN32)
    # libmingw32's main() calls WinMain, which SDL2main defines: in this order.
    target_link_libraries(${target} PRIVATE mingw32 ${ORV_SDL2MAIN})
    target_link_options(${target} PRIVATE -mwindows)
  endif()
endfunction()

# orv_add_library(NAME DIR_SOURCES... [LIBS deps...])
# A static library from the listed sources; include root is src/.
function(orv_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# orv_add_test(NAME SOURCES... LIBS... [ENV k=v...])
# A GoogleTest executable registered with CTest as one test. Headless by
# default: offscreen video, dummy audio, so no test can open a window or
# block on a device. Windows has no offscreen driver: its tests run under
# Wine on the (headless) X display they are given.
function(orv_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(video "SDL_VIDEODRIVER=offscreen;")
  if(WIN32)
    set(video "")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${video}SDL_AUDIODRIVER=dummy;ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ORV_BINARY_DIR=${PROJECT_BINARY_DIR};${A_ENV}"
    TIMEOUT 600)
endfunction()

# orv_add_fuzzer(NAME SOURCES... LIBS...): a libFuzzer target, built only
# with -DORV_FUZZ=ON and clang (see scripts/fuzz).
function(orv_add_fuzzer name)
  if(NOT ORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS} -fsanitize=fuzzer)
endfunction()

# orv_add_benchmark(NAME SOURCES... LIBS...): a Google Benchmark program;
# built, never run by the tests (timings are not test verdicts).
function(orv_add_benchmark name)
  if(NOT ORV_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()
