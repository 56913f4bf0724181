# Fails when a file of src/ includes a header of a folder above its own.
#
#   cmake -DSRC=<src folder> -DKNOWN=<list of known breaches> -P check_layers.cmake
#
# The layers, bottom up: app/ is the ground and includes no other folder;
# catalog/ includes app/; shell/ (what the program asks of the system)
# includes catalog/ and app/; report/ and settings/ include those three and
# not each other (the report and the About box use the shell's services to
# open files and read disk figures; the shell needs neither); mainwin/ sits on top and may include anything, and nothing
# else includes it.
#
# KNOWN lists the breaches that still stand while the code is moved into its
# layers, one "file: included header" a line. The list may only shrink: a
# breach missing from it fails, and so does a listed one that is gone.

cmake_minimum_required(VERSION 3.25)

set(layer_app "")
set(layer_catalog app)
set(layer_shell catalog app)
set(layer_report shell catalog app)
set(layer_settings shell catalog app)
set(layer_mainwin mainwin shell report settings catalog app)
set(folders app catalog shell report settings mainwin)

if(NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "No source folder given: pass -DSRC=<folder>")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(known "")
if(KNOWN)
  file(STRINGS "${KNOWN}" known_lines)
  foreach(line IN LISTS known_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    list(APPEND known "${line}")
  endforeach()
endif()

set(found "")
set(problems "")
file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(folder STREQUAL source OR NOT folder IN_LIST folders)
    list(JOIN folders ", " names)
    list(APPEND problems "${source}: its folder has no layer: put it in one of ${names}")
    continue()
  endif()
  file(STRINGS "${SRC}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(target STREQUAL folder OR NOT target IN_LIST folders)
      continue()
    endif()
    if(NOT target IN_LIST layer_${folder})
      list(APPEND found "${source}: ${header}")
    endif()
  endforeach()
endforeach()

foreach(breach IN LISTS found)
  if(NOT breach IN_LIST known)
    list(APPEND problems "${breach} -- a folder includes one above it")
  endif()
endforeach()
foreach(breach IN LISTS known)
  if(NOT breach IN_LIST found)
    list(APPEND problems "${breach} -- listed as a known breach but no longer there: take it off the list")
  endif()
endforeach()

if(problems)
  foreach(problem IN LISTS problems)
    message("${problem}")
  endforeach()
  message(FATAL_ERROR "The layers do not hold; see the lines above")
endif()
list(LENGTH found left)
message(STATUS "Layers hold; ${left} known breaches left")
