# Compares the names that LIBRARY exports with EXPECTED (a sorted list) and fails, naming the
# difference, when they are not the same. FORMAT nm: `nm -D --defined-only` on a shared object;
# FORMAT objdump: the export name table that `objdump -p` prints for a DLL; FORMAT dumpbin: the table
# of Microsoft's `dumpbin /exports` (lines "ordinal hint RVA name"). BASE_CLASS: see below.
if(FORMAT STREQUAL "nm")
  set(arguments -D --defined-only)
elseif(FORMAT STREQUAL "dumpbin")
  set(arguments /nologo /exports)
else()
  set(arguments -p)
endif()
execute_process(COMMAND ${TOOL} ${arguments} ${LIBRARY}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(in_name_table FALSE)
foreach(line IN LISTS lines)
  if(FORMAT STREQUAL "nm")
    # "<address> <type> <name>"
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ ]+)$")
      list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
  elseif(FORMAT STREQUAL "dumpbin")
    if(line MATCHES "^ +[0-9]+ +[0-9A-Fa-f]+ [0-9A-Fa-f]+ ([^ ]+)")
      list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
  else()
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
      set(in_name_table TRUE)
    elseif(in_name_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.*[^ ])$")
      # The name is the last word (newer objdump prints the ordinal base before it).
      string(REGEX REPLACE ".* " "" name "${CMAKE_MATCH_1}")
      list(APPEND exported "${name}")
    elseif(in_name_table AND line MATCHES "^[ \t]*$")
      set(in_name_table FALSE)
    endif()
  endif()
endforeach()
list(SORT exported)
# BASE_CLASS: a regular expression for the exported members of the SDK's plugin base class, whose
# header marks it for export; which of them a compiler emits is its own affair (Microsoft's exports
# them all), so they are set aside before the comparison, and at least one must be there.
if(BASE_CLASS)
  set(base_members ${exported})
  list(FILTER base_members INCLUDE REGEX "${BASE_CLASS}")
  list(FILTER exported EXCLUDE REGEX "${BASE_CLASS}")
  if(NOT base_members)
    message(FATAL_ERROR "${LIBRARY} exports no member of the SDK's plugin base class (${BASE_CLASS})")
  endif()
endif()

if(NOT exported STREQUAL EXPECTED)
  message(FATAL_ERROR "${LIBRARY} exports:\n  ${exported}\nexpected exactly:\n  ${EXPECTED}\n"
                      "full listing:\n${listing}")
endif()
message(STATUS "${LIBRARY} exports exactly: ${exported}")
