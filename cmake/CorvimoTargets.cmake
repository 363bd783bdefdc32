# Helpers that keep each folder's CMakeLists.txt to one line of intent.

# corvimo_library(<folder> [EXCLUDE files...] [DEPS targets...])
# One static library per source folder, named corvimo_<folder>, built from the
# folder's .cpp files, less those named after EXCLUDE (a folder that builds a
# part of itself as a library of its own). A folder with no sources yet
# becomes an interface target, so layers above can already name it.
function(corvimo_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(corvimo_${name} STATIC ${sources} ${headers})
    target_link_libraries(corvimo_${name} PUBLIC corvimo_options ${ARG_DEPS})
  else()
    add_library(corvimo_${name} INTERFACE)
    target_link_libraries(corvimo_${name} INTERFACE corvimo_options ${ARG_DEPS})
  endif()
endfunction()

# corvimo_test(<name> [DEPS targets...])
# One GoogleTest program per test folder, with the shared test main that
# creates the QApplication. Each test case becomes its own ctest entry and runs
# with the offscreen Qt platform.
function(corvimo_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE corvimo_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  # Tests read the shipped string tables from the program folder.
  if(TARGET corvimo_resources)
    add_dependencies(test_${name} corvimo_resources)
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    # One variable only: PROPERTIES takes name/value pairs, so a second
    # "VAR=value" after a semicolon would become a property of its own. The
    # test programs live in the program folder, which is where they look.
    # The timeout is generous: the sanitized build of a whole job on a loaded
    # two-core machine takes minutes where the plain one takes a second.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
