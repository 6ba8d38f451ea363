# The project version (project(VERSION) in CMakeLists.txt) is the one written by hand; the documents
# that repeat it must agree: docs/openapi.yaml's info.version and its status example, and the newest
# release in CHANGELOG.md. Run by CTest: cmake -DVERSION=N -DSOURCE_DIR=DIR -P check_versions.cmake
set(failures "")

file(READ ${SOURCE_DIR}/docs/openapi.yaml openapi)
if(NOT openapi MATCHES "\ninfo:\n(  [^\n]*\n)*  version: \"([^\"\n]*)\"\n")
  string(APPEND failures "docs/openapi.yaml: no info.version written as a quoted string\n")
elseif(NOT CMAKE_MATCH_2 STREQUAL VERSION)
  string(APPEND failures "docs/openapi.yaml: info.version is \"${CMAKE_MATCH_2}\", the project version is ${VERSION}\n")
endif()
if(NOT openapi MATCHES "\\{ plugin: liverydock, version: ([0-9]+) \\}")
  string(APPEND failures "docs/openapi.yaml: no status document example\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "docs/openapi.yaml: the status example has version ${CMAKE_MATCH_1}, the project version is ${VERSION}\n")
endif()

# Keep a Changelog: "## [Unreleased]" may come first; the first numbered heading is the newest release.
file(READ ${SOURCE_DIR}/CHANGELOG.md changelog)
if(NOT changelog MATCHES "\n## \\[([0-9][^]]*)\\]")
  string(APPEND failures "CHANGELOG.md: no release heading such as \"## [${VERSION}] - YYYY-MM-DD\"\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "CHANGELOG.md: the newest release is ${CMAKE_MATCH_1}, the project version is ${VERSION}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "docs/openapi.yaml and CHANGELOG.md carry version ${VERSION}")
