# What `cmake --install` and the Debian package put on a machine: the two programs,
# richnull and richnull-batch, their manual pages, and in share/doc/richnull the example
# data files with a short README, the copyright and the changelog. Nothing else is
# installed: the core libraries are static and linked into the programs, and the tests,
# benchmarks and fuzz targets stay in the build tree.
include(GNUInstallDirs)

# Manual pages and the changelog go out compressed, as Debian has them, and reproducibly:
# gzip -n leaves the name and the time out of the header.
find_program(RICHNULL_GZIP gzip REQUIRED)
function(richnull_gzip source name)
  set(compressed ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "${RICHNULL_GZIP} -9nc \"$1\" > \"$2\"" sh ${source} ${compressed}
    DEPENDS ${source} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY richnull_compressed ${compressed})
endfunction()

richnull_gzip(${PROJECT_SOURCE_DIR}/doc/richnull.1 richnull.1)
richnull_gzip(${PROJECT_SOURCE_DIR}/doc/changelog changelog)
install(TARGETS richnull RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/richnull.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The companion for scripted runs, when it is part of the build.
if(TARGET richnull-batch)
  richnull_gzip(${PROJECT_SOURCE_DIR}/doc/richnull-batch.1 richnull-batch.1)
  install(TARGETS richnull-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/doc/richnull-batch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

get_property(richnull_compressed GLOBAL PROPERTY richnull_compressed)
add_custom_target(richnull_compressed_docs ALL DEPENDS ${richnull_compressed})

# share/doc/richnull: the examples to try the program on, and what they are.
install(FILES ${PROJECT_SOURCE_DIR}/doc/README.examples DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB richnull_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt ${PROJECT_SOURCE_DIR}/examples/*.csv)
install(FILES ${richnull_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The installed programs carry the core inside them; shared core libraries would need
# installing too, and the package would break without them.
foreach(lib richnull_data richnull_tables richnull_random richnull_results richnull_dialogue)
  get_target_property(libtype ${lib} TYPE)
  if(NOT libtype STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "${lib} must be a static library for the install rules (BUILD_SHARED_LIBS is on?)")
  endif()
endforeach()
