# The Windows backend of the platform layer: the system libraries it calls, the resources every
# Windows program carries, and for test builds the test control and a self-checking GUI program.
target_link_libraries(qv_platform PUBLIC iphlpapi psapi version shell32 user32 gdi32 comdlg32 ole32 oleaut32 uuid dbghelp rpcrt4)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsProgram.cmake)

if(NOT QV_BUILD_TESTS)
  return()
endif()

add_library(qv_platform_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/testing/Win32TestControl.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../headless/HeadlessMessageBoxScript.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../headless/HeadlessFileDialogScript.cpp)
target_link_libraries(qv_platform_testing PUBLIC qv_platform)

# Test programs take the test control whole: a message box in a test must never wait for a person,
# even in a program that never scripts one.
function(qv_link_platform_testing)
  if(TARGET qv_test_support)
    target_link_libraries(qv_test_support PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,qv_platform_testing>")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qv_link_platform_testing)

add_executable(qv_version_probe ${CMAKE_CURRENT_LIST_DIR}/probe/VersionProbe.cpp)
target_link_libraries(qv_version_probe PRIVATE qv_platform)
target_compile_definitions(qv_version_probe PRIVATE QV_EXPECTED_VERSION=L"${QV_VERSION_TEXT}")
qv_windows_program(qv_version_probe GUI WIDE_ENTRY DESCRIPTION "Quorvin build probe")

# The backend against the real API; it carries the version resource so that it can read it back.
find_package(GTest REQUIRED)
add_executable(test_platform_win32 ${CMAKE_CURRENT_LIST_DIR}/testing/Win32SystemTest.cpp)
target_link_libraries(test_platform_win32 PRIVATE qv_platform GTest::gtest GTest::gtest_main)
target_compile_definitions(test_platform_win32 PRIVATE QV_EXPECTED_VERSION=L"${QV_VERSION_TEXT}")
qv_windows_program(test_platform_win32 DESCRIPTION "Quorvin platform tests")
