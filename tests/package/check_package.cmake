# The development kit as a site developer gets it: builds it with CPack, unpacks it, and checks that it
# holds exactly the host, the plugin, the stand-in SDK's DLL, the sample garage, the companion page,
# README.txt and LICENSE.txt, and that the plugin exports exactly the names in dll_exports.txt.
#   cmake -DBUILD_DIR=D -DCPACK=cpack -DOBJDUMP=objdump -DVERSION=N -DNAME=zip-name -DEXPECTED_EXPORTS=F
#         -P check_package.cmake
set(zip ${BUILD_DIR}/${NAME}.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack did not make ${zip}:\n${output}")
endif()

set(unpacked ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
file(GLOB_RECURSE entries RELATIVE ${unpacked}/${NAME} ${unpacked}/*)
list(SORT entries)
file(GLOB page_files RELATIVE ${CMAKE_CURRENT_LIST_DIR}/../../site ${CMAKE_CURRENT_LIST_DIR}/../../site/bakkesmod/*)
list(TRANSFORM page_files PREPEND site/)
set(expected_entries LICENSE.txt README.txt garage.json liverydock-host.exe pluginsdk.dll liverydock.dll
                     ${page_files})
list(SORT expected_entries)
if(NOT entries STREQUAL expected_entries)
  message(FATAL_ERROR "${NAME}.zip holds [${entries}], expected [${expected_entries}]")
endif()

file(READ ${unpacked}/${NAME}/README.txt readme)
if(NOT readme MATCHES "^Liverydock ${VERSION} development kit for Windows")
  message(FATAL_ERROR "README.txt does not start with the version ${VERSION} and the word development kit")
endif()
if(NOT readme MATCHES "does not load in the game" OR NOT readme MATCHES "site host localhost:8080")
  message(FATAL_ERROR "README.txt does not say that the plugin does not load in the game and which site host it allows")
endif()

# objdump -p lists the export table as lines "[   N] +base[   M] HINT NAME" under "[Ordinal/Name Pointer] Table".
execute_process(COMMAND ${OBJDUMP} -p ${unpacked}/${NAME}/liverydock.dll
                RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed: ${error}")
endif()
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" table_start)
if(table_start EQUAL -1)
  message(FATAL_ERROR "liverydock.dll has no export table:\n${dump}")
endif()
string(SUBSTRING "${dump}" ${table_start} -1 table)
string(REGEX MATCHALL "\n[\t ]*\\[ *[0-9]+\\] [^\n]*" rows "${table}")
set(exports "")
foreach(row IN LISTS rows)
  if(row MATCHES " ([^ ]+)$")
    list(APPEND exports ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exports)

file(STRINGS ${EXPECTED_EXPORTS} expected_exports REGEX "^[^#]")
list(SORT expected_exports)
if(NOT exports STREQUAL expected_exports)
  list(JOIN exports "\n  " shown)
  message(FATAL_ERROR "liverydock.dll exports:\n  ${shown}\nexpected the names in ${EXPECTED_EXPORTS}")
endif()
list(LENGTH entries entry_count)
message(STATUS "${NAME}.zip: the ${entry_count} files expected; liverydock.dll exports ${exports}")
