# Helpers that every area's CMakeLists uses, so that adding a source file to a
# folder is all it takes to build it.

# vek_library(<name> <folder> [ALSO <folders>...] [DEPENDS <targets>...])
# One static library from every .cpp directly in <folder> (relative to the
# current source dir), and in the ALSO folders: the subfolders that split a
# large library by family, or the platform folder whose code and the portable
# code call each other. A library is its folders: a file belongs to the library
# of the folder it stands in, so a new layer gets a folder of its own. A folder
# that has only headers becomes an INTERFACE library, so the layering is
# declared before the first source arrives.
function(vek_library name folder)
  cmake_parse_arguments(ARG "" "" "ALSO;DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vek_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(_globs)
  foreach(_folder ${folder} ${ARG_ALSO})
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.c)
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_globs})
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${VEK_INCLUDE_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${VEK_INCLUDE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# vek_test(<name> <folder> [TSAN] [ALSO <folders>...] [DEPENDS <targets>...])
# One GoogleTest executable from every .cpp in <folder> and the ALSO folders
# (the mirrors of a library's subfolders, or of the libraries whose tests share
# one executable). Tests marked TSAN are the thread-heavy ones: they are also
# built and run in the ThreadSanitizer configuration, where the others are left
# out to keep that build short.
function(vek_test name folder)
  cmake_parse_arguments(ARG "TSAN" "" "ALSO;DEPENDS;PROPERTIES" ${ARGN})
  if(VEK_SANITIZE STREQUAL "thread" AND NOT ARG_TSAN)
    return()
  endif()
  set(_globs)
  foreach(_folder ${folder} ${ARG_ALSO})
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.cpp)
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_globs})
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  # The target vek_tests (Tests/CMakeLists.txt) builds every test and only what they need.
  set_property(GLOBAL APPEND PROPERTY VEK_TEST_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} vek_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # The run-time paths come from VekPaths.h (the top-level CMake list).
  target_include_directories(${name} PRIVATE ${VEK_GENERATED_DIR})
  # PROPERTIES are the discovered tests' own, after the default time limit.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()
