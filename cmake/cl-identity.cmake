# Microsoft's compiler (cl 19.38, x64) as CMake knows it, given instead of asked: with this toolchain
# file the windows-msvc preset's settings configure on Linux, and compile_commands.json shows the very
# command lines the preset gives cl (its include folders, /external:I and /external:W0 for the host's
# SDK, /W4 and /WX). Nothing is ever compiled: every tool is `false`. Used by scripts/check-host-sdk and
# its tests, since cl cannot run here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
find_program(_cl_identity_false false REQUIRED)
foreach(tool CMAKE_CXX_COMPILER CMAKE_RC_COMPILER CMAKE_LINKER CMAKE_MT CMAKE_AR)
  set(${tool} ${_cl_identity_false})
endforeach()
set(CMAKE_CXX_COMPILER_ID MSVC)
# /external:I is CMake's system-include flag for cl from 19.29.30036.3 on, the release that made it stable.
set(CMAKE_CXX_COMPILER_VERSION 19.38.33135.0)
set(CMAKE_CXX_COMPILER_ARCHITECTURE_ID x64)
set(MSVC_CXX_ARCHITECTURE_ID x64)
set(CMAKE_CXX_COMPILER_FRONTEND_VARIANT MSVC)
set(CMAKE_CXX_STANDARD_COMPUTED_DEFAULT 14)
set(CMAKE_SIZEOF_VOID_P 8)
# Known, not tested: no test program is built.
set(CMAKE_CXX_COMPILER_ID_RUN TRUE)
set(CMAKE_CXX_COMPILER_FORCED TRUE)
set(CMAKE_RC_COMPILER_FORCED TRUE)
