# The release package as a player gets it: builds it with CPack, unpacks it, and checks that it holds
# exactly liverydock.dll, README.txt and LICENSE.txt, and that the DLL exports exactly the names in
# dll_exports.txt (the host's entry points and the SDK base class, nothing of the plugin's own).
#   cmake -DBUILD_DIR=D -DCPACK=cpack -DOBJDUMP=objdump -DVERSION=N -DEXPECTED_EXPORTS=F -P check_package.cmake
set(name liverydock-${VERSION}-windows-x64)
set(zip ${BUILD_DIR}/${name}.zip)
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
file(GLOB_RECURSE entries RELATIVE ${unpacked} ${unpacked}/*)
list(SORT entries)
set(expected_entries ${name}/LICENSE.txt ${name}/README.txt ${name}/liverydock.dll)
if(NOT entries STREQUAL expected_entries)
  message(FATAL_ERROR "${name}.zip holds [${entries}], expected [${expected_entries}]")
endif()

file(READ ${unpacked}/${name}/README.txt readme)
if(NOT readme MATCHES "^Liverydock ${VERSION} for Windows")
  message(FATAL_ERROR "README.txt does not start with the version ${VERSION}")
endif()

# objdump -p lists the export table as lines "[   N] +base[   M] HINT NAME" under "[Ordinal/Name Pointer] Table".
execute_process(COMMAND ${OBJDUMP} -p ${unpacked}/${name}/liverydock.dll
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
list(LENGTH exports export_count)
message(STATUS "${name}.zip: liverydock.dll, README.txt, LICENSE.txt; the ${export_count} exports expected")
