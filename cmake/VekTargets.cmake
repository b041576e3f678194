# Helpers that every area's CMakeLists uses, so that adding a source file to a
# folder is all it takes to build it.

# vek_library(<name> <folder> [ALSO <folders>...] [ONLY|EXCLUDE <names>...]
#             [DEPENDS <targets>...])
# One static library from every .cpp directly in <folder> (relative to the
# current source dir), and in the ALSO folders: a platform folder whose code
# and the portable code call each other belong in one library. A folder that
# has only headers becomes an INTERFACE library, so the layering is declared
# before the first source arrives.
function(vek_library name folder)
  cmake_parse_arguments(ARG "" "" "ALSO;ONLY;EXCLUDE;DEPENDS" ${ARGN})
  set(_globs)
  foreach(_folder ${folder} ${ARG_ALSO})
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.c)
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_globs})
  # ONLY / EXCLUDE take base names without extension: one folder may hold two
  # layers when the Layout puts them together (see Framework/CMakeLists.txt).
  if(ARG_ONLY OR ARG_EXCLUDE)
    set(_kept)
    foreach(_source ${_sources})
      get_filename_component(_stem ${_source} NAME_WE)
      if(ARG_ONLY AND NOT _stem IN_LIST ARG_ONLY)
        continue()
      endif()
      if(_stem IN_LIST ARG_EXCLUDE)
        continue()
      endif()
      list(APPEND _kept ${_source})
    endforeach()
    set(_sources ${_kept})
  endif()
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

# vek_test(<name> <folder> [TSAN] [DEPENDS <targets>...])
# One GoogleTest executable from every .cpp in <folder>. Tests marked TSAN are
# the thread-heavy ones: they are also built and run in the ThreadSanitizer
# configuration, where the others are left out to keep that build short.
function(vek_test name folder)
  cmake_parse_arguments(ARG "TSAN" "" "DEPENDS" ${ARGN})
  if(VEK_SANITIZE STREQUAL "thread" AND NOT ARG_TSAN)
    return()
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  # The target vek_tests (Tests/CMakeLists.txt) builds every test and only what they need.
  set_property(GLOBAL APPEND PROPERTY VEK_TEST_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} vek_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VEK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/Tests/Data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
