# Packs every file of the content staging directory into the archive:
#   cmake -DORVPACK=... -DCONTENT_DIR=... -DARCHIVE=... -P pack_content.cmake
# Files are taken in name order, so the archive is the same bytes for the
# same content. Leftover temporary files of an interrupted generator run
# (*.tmp) are not content and are skipped.
foreach(var ORVPACK CONTENT_DIR ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_content.cmake: ${var} not set")
  endif()
endforeach()

file(GLOB files LIST_DIRECTORIES false RELATIVE ${CONTENT_DIR} ${CONTENT_DIR}/*)
list(FILTER files EXCLUDE REGEX "\\.tmp$")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "pack_content.cmake: no content in ${CONTENT_DIR}")
endif()
# JPEG pictures are stored unpacked (the engine reads them straight from the
# archive file); everything else is ZLIB-packed.
set(paths)
foreach(f ${files})
  if(f MATCHES "\\.[jJ][pP][eE]?[gG]$")
    list(APPEND paths ${CONTENT_DIR}/${f}=0x0)
  else()
    list(APPEND paths ${CONTENT_DIR}/${f}=0x1)
  endif()
endforeach()

execute_process(COMMAND ${ORVPACK} pack ${ARCHIVE} ${paths} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "orvpack pack failed (${result})")
endif()
