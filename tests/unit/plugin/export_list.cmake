# The export table of the built plugin library: exactly its three entry points, and on Windows the
# members of the SDK's plugin base class, which the SDK's header marks for export (the Linux library's
# version script keeps them local: the host reaches them only through the object's virtual table). Read
# with the platform's binary tools, on the build machine (not under Wine).
if(MSVC)
  find_program(LIVERYDOCK_DUMPBIN dumpbin REQUIRED)
  set(EXPORT_LIST_TOOL "${LIVERYDOCK_DUMPBIN}")
  set(EXPORT_LIST_FORMAT dumpbin)
  set(EXPORT_LIST_BASE_CLASS "BakkesModPlugin@Plugin@BakkesMod@@")
elseif(WIN32)
  set(EXPORT_LIST_TOOL "${CMAKE_OBJDUMP}")
  set(EXPORT_LIST_FORMAT objdump)
  set(EXPORT_LIST_BASE_CLASS "N9BakkesMod6Plugin15BakkesModPluginE")
else()
  set(EXPORT_LIST_TOOL "${CMAKE_NM}")
  set(EXPORT_LIST_FORMAT nm)
endif()
add_test(NAME plugin_export_list
         COMMAND ${CMAKE_COMMAND} -DTOOL=${EXPORT_LIST_TOOL} -DFORMAT=${EXPORT_LIST_FORMAT}
                 -DLIBRARY=$<TARGET_FILE:liverydock> "-DEXPECTED=deleteMe;exports;getPlugin"
                 "-DBASE_CLASS=${EXPORT_LIST_BASE_CLASS}"
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_export_list.cmake)
set_tests_properties(plugin_export_list PROPERTIES LABELS unit)
