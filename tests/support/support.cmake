# What the tests, the benchmarks and the fuzzers share: writing scripts, an X server.
if(NOT TARGET malerik_test_support)
  add_library(malerik_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/script_text.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/x_server.cpp)
  target_include_directories(malerik_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
endif()
