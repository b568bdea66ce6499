# The BMP reader as one library, for every program that builds it: the layer (behind LoadImageW),
# the benchmark (which times the reader alone) and the fuzzer (a project of its own, with its own
# compiler and flags). One place chooses its sources: the reader, the regular file it reads and the
# test seams it calls (which never fire outside the layer's tests).
#
#   wmp_bmp_reader_library(<name>)
#
# adds the static library <name>; its users include the reader's headers through it.
set(WMP_BMP_READER_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)

function(wmp_bmp_reader_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${WMP_BMP_READER_SOURCE_DIR}/bmp_reader*.cpp)
  add_library(${name} STATIC ${sources} ${WMP_BMP_READER_SOURCE_DIR}/regular_file.cpp
                              ${WMP_BMP_READER_SOURCE_DIR}/fault_seam.cpp)
  target_include_directories(${name} PUBLIC ${WMP_BMP_READER_SOURCE_DIR}
                                            ${WMP_BMP_READER_SOURCE_DIR}/../include)
  # Linked into the layer's shared library; a fault inside the reader during a plug-in call is
  # thrown from the faulting instruction, as in the rest of the layer.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                           CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE -fnon-call-exceptions -fasynchronous-unwind-tables)
  # The seams' controls are the layer's exported test hooks (winlayer/testing.h).
  target_compile_definitions(${name} PRIVATE WINLAYER_BUILD)
endfunction()
