# What `cmake --install` and the Debian package put on a machine: the programs, their
# manual pages, and the example data files with a short README. Nothing else is
# installed: the core libraries are static and linked into the programs, and the tests,
# benchmarks and fuzz targets stay in the build tree.
include(GNUInstallDirs)

install(TARGETS richnull RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/richnull.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The companion for scripted runs, when it is part of the build.
if(TARGET richnull-batch)
  install(TARGETS richnull-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${PROJECT_SOURCE_DIR}/doc/richnull-batch.1)
    install(FILES ${PROJECT_SOURCE_DIR}/doc/richnull-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

# share/doc/richnull: the examples to try the program on, and what they are.
install(FILES ${PROJECT_SOURCE_DIR}/doc/README.examples DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README)
file(GLOB richnull_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt)
install(FILES ${richnull_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The installed programs carry the core inside them; shared core libraries would need
# installing too, and the package would break without them.
foreach(lib richnull_data richnull_random richnull_results richnull_dialogue)
  get_target_property(libtype ${lib} TYPE)
  if(NOT libtype STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "${lib} must be a static library for the install rules (BUILD_SHARED_LIBS is on?)")
  endif()
endforeach()
