# qv_windows_program(<target> [GUI] [WIDE_ENTRY] [ELEVATED] [DESCRIPTION <text>]): gives an executable
# the program's resources on Windows (version information the program reads back, icon 107, the
# manifest for common controls 6 and per-monitor DPI awareness). GUI selects the GUI subsystem;
# WIDE_ENTRY is for programs whose entry point is wWinMain or wmain; ELEVATED makes the manifest ask
# for an administrator's rights (the system asks the user when the shell starts it). Does nothing on
# other systems.
set(QV_RES_DIR ${CMAKE_CURRENT_LIST_DIR}/../res)
get_filename_component(QV_RES_DIR ${QV_RES_DIR} ABSOLUTE)

function(qv_windows_program target)
  cmake_parse_arguments(P "GUI;WIDE_ENTRY;ELEVATED" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  string(REPLACE "." ";" parts "${QV_VERSION_TEXT}")
  list(LENGTH parts count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "QV_VERSION_TEXT must be four numbers, not '${QV_VERSION_TEXT}'")
  endif()
  string(REPLACE "." "," QV_VERSION_COMMAS "${QV_VERSION_TEXT}")
  set(QV_RES_NAME ${target})
  set(QV_RES_DESCRIPTION "${P_DESCRIPTION}")
  if(NOT QV_RES_DESCRIPTION)
    set(QV_RES_DESCRIPTION ${target})
  endif()
  set(QV_RES_MANIFEST ${QV_RES_DIR}/quorvin.manifest)
  if(P_ELEVATED)
    file(READ ${QV_RES_DIR}/quorvin.manifest manifest)
    string(REPLACE "level=\"asInvoker\"" "level=\"requireAdministrator\"" manifest "${manifest}")
    set(QV_RES_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    file(CONFIGURE OUTPUT ${QV_RES_MANIFEST} CONTENT "${manifest}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_RES_DIR}/quorvin.manifest)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${QV_RES_DIR}/quorvin.rc.in ${rc} @ONLY)
  # The resource compiler does not see these as dependencies of the .rc file.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${QV_RES_DIR}/quorvin.ico;${QV_RES_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  if(P_GUI)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  if(P_WIDE_ENTRY)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
