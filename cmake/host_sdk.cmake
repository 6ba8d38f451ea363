# The host's SDK given as LIVERYDOCK_HOST_SDK_DIR, laid out as the host's public SDK is: include/ (the
# headers the plugin includes as "bakkesmod/...") and lib/ (pluginsdk.lib, the import library of
# pluginsdk.dll; or libpluginsdk.dll.a / libpluginsdk.a, the stand-in installed as an SDK for MinGW).
# It becomes the imported target `pluginsdk`, which the plugin's libraries link in place of the stand-in's.
if(LIVERYDOCK_TESTS OR LIVERYDOCK_BENCH OR LIVERYDOCK_FUZZ)
  message(STATUS "LIVERYDOCK_HOST_SDK_DIR is set: only the plugin is built (no tests, benchmarks or fuzz targets)")
endif()
set(LIVERYDOCK_TESTS OFF)

cmake_path(ABSOLUTE_PATH LIVERYDOCK_HOST_SDK_DIR NORMALIZE OUTPUT_VARIABLE host_sdk_dir)
if(NOT IS_DIRECTORY ${host_sdk_dir}/include OR NOT IS_DIRECTORY ${host_sdk_dir}/lib)
  message(FATAL_ERROR "LIVERYDOCK_HOST_SDK_DIR=${LIVERYDOCK_HOST_SDK_DIR} needs the folders include/ and lib/")
endif()
if(NOT EXISTS ${host_sdk_dir}/include/bakkesmod/plugin/bakkesmodplugin.h)
  message(FATAL_ERROR "LIVERYDOCK_HOST_SDK_DIR=${LIVERYDOCK_HOST_SDK_DIR} is not the host's SDK: include/bakkesmod/plugin/bakkesmodplugin.h is missing")
endif()
# Searched again at every configure, so that a changed LIVERYDOCK_HOST_SDK_DIR is followed.
unset(LIVERYDOCK_HOST_SDK_LIBRARY CACHE)
find_library(LIVERYDOCK_HOST_SDK_LIBRARY NAMES pluginsdk.lib libpluginsdk.dll.a libpluginsdk.a
             PATHS ${host_sdk_dir}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT LIVERYDOCK_HOST_SDK_LIBRARY)
  message(FATAL_ERROR "LIVERYDOCK_HOST_SDK_DIR=${LIVERYDOCK_HOST_SDK_DIR}: lib/ holds no pluginsdk.lib (nor libpluginsdk.dll.a, libpluginsdk.a)")
endif()
message(STATUS "Host SDK: ${host_sdk_dir}/include, ${LIVERYDOCK_HOST_SDK_LIBRARY}")

add_library(pluginsdk UNKNOWN IMPORTED)
set_target_properties(pluginsdk PROPERTIES
  IMPORTED_LOCATION ${LIVERYDOCK_HOST_SDK_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${host_sdk_dir}/include
  INTERFACE_LINK_LIBRARIES Threads::Threads)
