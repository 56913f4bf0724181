# Runs the layer check on a small tree with one of each fault and checks that
# it names each fault, and only those.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DSRC=${HERE}/sample -DKNOWN=${HERE}/sample_known.txt
          -P ${HERE}/check_layers.cmake
  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output_out)
string(APPEND output "${output_out}")
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree that breaks the layers:\n${output}")
endif()
set(expected
  "catalog/Tree.cpp: shell/Services.h -- a folder includes one above it"
  "report/Report.cpp: settings/Options.h -- a folder includes one above it"
  "settings/Options.cpp: report/Report.h -- a folder includes one above it"
  "report/Gone.cpp: mainwin/Main.h -- listed as a known breach but no longer there"
  "stray/Loose.h: its folder has no layer")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say \"${line}\":\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "\n[a-z]+/[A-Za-z]+\\.(h|cpp)[^\n]*" problems "\n${output}")
list(LENGTH problems count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "The check named ${count} problems, not ${wanted}:\n${output}")
endif()
