# Build settings shared by every target of the project. Flags go on targets,
# never into the global CMAKE_CXX_FLAGS.

function(vistrello_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wno-missing-field-initializers)
  if(VISTRELLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VISTRELLO_SANITIZE)
    list(JOIN VISTRELLO_SANITIZE "," _san)
    target_compile_options(${target} PRIVATE -fsanitize=${_san} -fno-omit-frame-pointer -g1)
    target_link_options(${target} PRIVATE -fsanitize=${_san})
  endif()
endfunction()

# One static library per source folder: every .cpp below the folder.
#   vistrello_library(<name> DEPS <targets...>)
function(vistrello_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(vistrello_${name} STATIC ${_sources})
  target_include_directories(vistrello_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vistrello_${name} PUBLIC ${ARG_DEPS})
  vistrello_target_options(vistrello_${name})
endfunction()

# One GoogleTest executable per test folder; every .cpp below it.
#   vistrello_test(<name> DIR <dir> DEPS <targets...> [SCREENS <json>] [THREADED])
# SCREENS describes the simulated displays (see tests/support/TestMain.cpp).
# THREADED marks a program that runs worker threads: it gets the ctest label
# "threaded" and joins the target vistrello_threaded_tests, which is what
# `scripts/sanitize thread` builds and runs under ThreadSanitizer.
function(vistrello_test name)
  cmake_parse_arguments(ARG "THREADED" "DIR;SCREENS;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE vistrello_testsupport ${ARG_DEPS})
  vistrello_target_options(test_${name})
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND test_${name})
  # No session bus unless a test brings its own: a program the test starts
  # must not hand its command line over to one running on the desktop, nor
  # to another test's.
  set(_env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8"
      "DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus")
  if(ARG_SCREENS)
    list(APPEND _env "VISTRELLO_TEST_SCREENS=${ARG_SCREENS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_THREADED)
    set_property(TEST ${name} APPEND PROPERTY LABELS threaded)
    add_dependencies(vistrello_threaded_tests test_${name})
  endif()
endfunction()
