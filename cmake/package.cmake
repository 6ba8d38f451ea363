# The Windows release package for players: `cmake --build build/windows --target package` gives
# liverydock-<version>-windows-x64.zip holding liverydock.dll, a short README.txt and LICENSE.txt.
# With tests on, package_contents builds the package again, unpacks it and checks the DLL's exports.
if(NOT WIN32)
  return()
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
install(TARGETS liverydock LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME liverydock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME liverydock-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(LIVERYDOCK_TESTS)
  find_program(LIVERYDOCK_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
  add_test(NAME package_contents
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DOBJDUMP=${LIVERYDOCK_OBJDUMP} -DVERSION=${PROJECT_VERSION}
                   -DEXPECTED_EXPORTS=${PROJECT_SOURCE_DIR}/tests/package/dll_exports.txt
                   -P ${PROJECT_SOURCE_DIR}/tests/package/check_package.cmake)
  set_tests_properties(package_contents PROPERTIES LABELS integration RUN_SERIAL TRUE TIMEOUT 300)
endif()
