# The Windows packages (target `package`, CPack ZIP), unpacked by their tests as users get them:
# - with the stand-in SDK: liverydock-<version>-devkit-windows-x64.zip, a kit for site developers on
#   Windows: the development host, the plugin, the stand-in SDK's DLL, the sample garage, the companion
#   page and a README. Its plugin does not load in the game.
# - with LIVERYDOCK_HOST_SDK_DIR: liverydock-<version>-plugin-<site host>-windows-x64.zip, the plugin
#   alone with a README for players, naming the companion site it was built for.
if(NOT WIN32)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
if(LIVERYDOCK_HOST_SDK_DIR)
  # "site.example:8443" -> "site.example_8443": a file name every system accepts.
  string(REGEX REPLACE "[^A-Za-z0-9.-]" "_" site_tag "${LIVERYDOCK_SITE_HOST}")
  set(package_name liverydock-${PROJECT_VERSION}-plugin-${site_tag}-windows-x64)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/plugin-README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
  install(TARGETS liverydock LIBRARY DESTINATION . RUNTIME DESTINATION .)
else()
  set(package_name liverydock-${PROJECT_VERSION}-devkit-windows-x64)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/devkit-README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
  # The DLLs and the host; the stand-in's import library stays out of the kit.
  install(TARGETS liverydock liverydock-host pluginsdk LIBRARY DESTINATION . RUNTIME DESTINATION .
          ARCHIVE DESTINATION lib COMPONENT import_library EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/garage.json DESTINATION .)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/site/bakkesmod DESTINATION site)
endif()
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME liverydock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${package_name})
set(CPACK_STRIP_FILES ON)
include(CPack)

# Built and run with MinGW under Wine (the Windows preset); a cl build on Windows has its own workflow.
if(LIVERYDOCK_TESTS AND CMAKE_CROSSCOMPILING)
  find_program(LIVERYDOCK_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
  # The devkit as built: its files, its README, the plugin's exports.
  add_test(NAME package_contents
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DOBJDUMP=${LIVERYDOCK_OBJDUMP} -DVERSION=${PROJECT_VERSION} -DNAME=${package_name}
                   -DEXPECTED_EXPORTS=${PROJECT_SOURCE_DIR}/tests/package/dll_exports.txt
                   -P ${PROJECT_SOURCE_DIR}/tests/package/check_package.cmake)
  set_tests_properties(package_contents PROPERTIES LABELS integration RUN_SERIAL TRUE TIMEOUT 300
                       FIXTURES_SETUP devkit_zip)
  # The devkit unpacked into an empty folder: the host starts under Wine and serves the sample garage.
  add_test(NAME devkit_runs_under_wine
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/devkit_under_wine.sh
                   ${CMAKE_BINARY_DIR}/${package_name}.zip ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR})
  set_tests_properties(devkit_runs_under_wine PROPERTIES LABELS integration RUN_SERIAL TRUE TIMEOUT 300
                       FIXTURES_REQUIRED devkit_zip)

  # The plugin built against the stand-in laid out as an external SDK (LIVERYDOCK_HOST_SDK_DIR), in a
  # build of its own: what it imports and exports, and that it loads from a folder holding nothing else.
  add_executable(plugin_loader ${PROJECT_SOURCE_DIR}/tests/package/plugin_loader.cc)
  target_include_directories(plugin_loader PRIVATE ${PROJECT_SOURCE_DIR}/sdk/include)
  add_test(NAME external_sdk_plugin
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/external_sdk_plugin.sh
                   ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${LIVERYDOCK_OBJDUMP}
                   $<TARGET_FILE:plugin_loader> ${PROJECT_VERSION})
  set_tests_properties(external_sdk_plugin PROPERTIES LABELS integration RUN_SERIAL TRUE TIMEOUT 900)
endif()
